// WriteReadyFile: tells a waiting caller that the simulator listens, and on
// which port, by a file that appears whole: the text goes to a temporary
// file beside it, which is then renamed to the name asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace devsim {

// Writes "<port>\n" (the job port) to `path`, then "http <port>\n" and
// "https <port>\n" for the web side's ports that are open and "snmp
// <port>\n" for the SNMP agent's, replacing a file of the name. False with
// `error` set on failure.
bool WriteReadyFile(const std::filesystem::path& path, std::uint16_t port, std::optional<std::uint16_t> http_port,
                    std::optional<std::uint16_t> https_port, std::optional<std::uint16_t> snmp_port,
                    std::string& error);

}  // namespace devsim
