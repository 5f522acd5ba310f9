// WriteReadyFile: tells a waiting caller that the simulator listens, and on
// which port, by a file that appears whole: the text goes to a temporary
// file beside it, which is then renamed to the name asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace devsim {

// Writes "<port>\n" to `path`, replacing a file of the name. False with
// `error` set on failure.
bool WriteReadyFile(const std::filesystem::path& path, std::uint16_t port, std::string& error);

}  // namespace devsim
