// A document file read whole into memory, bounded by a size limit, so that
// every reader after it works on a byte range whose length is known.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace faxprint {

// ReadFileBytes answers the bytes of the regular file at `path`; nullopt
// with `error` set ("no such file", "not a file", "too large", "cannot be
// read") when it is missing, not a regular file, larger than `limit_bytes`
// or unreadable. The error does not name the file: the caller does.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t limit_bytes,
                                                       std::string& error);

}  // namespace faxprint
