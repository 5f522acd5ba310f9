// A fuzz input as a command line: the bytes split at their NUL bytes into
// arguments, for the fuzz targets of the programs' command-line parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::testing {

class FuzzArguments {
 public:
  FuzzArguments(const std::uint8_t* data, std::size_t size) : words_(1) {
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == 0) {
        words_.emplace_back();
      } else {
        words_.back().push_back(static_cast<char>(data[i]));
      }
    }
    for (const auto& word : words_) pointers_.push_back(word.c_str());
  }

  // The arguments after the program's name, as a parser takes them.
  std::span<const char* const> args() const { return pointers_; }

 private:
  std::vector<std::string> words_;
  std::vector<const char*> pointers_;
};

}  // namespace platform::testing
