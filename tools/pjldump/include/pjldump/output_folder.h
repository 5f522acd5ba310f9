// OutputFolder: the folder a job's files are written into (pjldump --out DIR,
// and each job folder of devsim).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pjldump {

class OutputFolder {
 public:
  explicit OutputFolder(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // Creates the folder (and its parents) when missing; false with `error` set.
  bool Create(std::string& error) const;

  // Writes one file (0600 when it is made), replacing an earlier one of the
  // name. A symbolic link planted under the name is not followed: the write
  // fails instead.
  bool Write(std::string_view name, std::span<const std::uint8_t> bytes, std::string& error) const;

 private:
  std::filesystem::path path_;
};

// "page-001.tif" for page 1 and extension "tif".
std::string PageFileName(std::size_t page_number, std::string_view extension);

}  // namespace pjldump
