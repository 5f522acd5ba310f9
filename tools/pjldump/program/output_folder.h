// OutputFolder: the folder `pjldump --out DIR` writes a job's files into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pjldump::program {

class OutputFolder {
 public:
  explicit OutputFolder(std::filesystem::path path) : path_(std::move(path)) {}

  // Creates the folder (and its parents) when missing; false with `error` set.
  bool Create(std::string& error) const;

  // Writes one file, replacing an earlier one of the name. A symbolic link
  // planted under the name is not followed: the write fails instead.
  bool Write(std::string_view name, std::span<const std::uint8_t> bytes, std::string& error) const;

 private:
  std::filesystem::path path_;
};

// "page-001.tif" for page 1 and extension "tif".
std::string PageFileName(std::size_t page_number, std::string_view extension);

}  // namespace pjldump::program
