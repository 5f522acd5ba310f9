// A private folder (mode 0700, made by mkdtemp) for a job's journal and the
// simulator's ready file; removed with what it holds when the object goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace faxprint {

class PrivateFolder {
 public:
  // Create makes the folder in the system's temporary folder; nullopt with
  // `error` set when it cannot.
  static std::optional<PrivateFolder> Create(std::string& error);
  ~PrivateFolder();
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace faxprint
