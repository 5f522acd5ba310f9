// The arguments a stand-in program recorded: each argument followed by a NUL,
// as `printf '%s\0' "$@"` or the send-dialog player writes them. The tests
// of the programs the driver starts compare them with what was meant.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform::testing {

// The recorded arguments in their order; none when the file is missing.
inline std::vector<std::string> ReadRecordedArgs(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\0', start);
    args.push_back(bytes.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

}  // namespace platform::testing
