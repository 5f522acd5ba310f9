// A private folder (mode 0700, made by mkdtemp) for a job's journal and the
// simulator's ready file; removed with what it holds when the object goes.
//
// The faxprint that made a folder holds an flock on its "owner.lock" for as
// long as it runs, so a folder whose lock is free is what a faxprint killed
// in the middle of a job left: the next faxprint of the same user removes
// such folders before it makes its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/unique_fd.h"

namespace faxprint {

class PrivateFolder {
 public:
  // Create makes the folder in the system's temporary folder; nullopt with
  // `error` set when it cannot.
  static std::optional<PrivateFolder> Create(std::string& error);
  ~PrivateFolder();
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)), owner_(std::move(other.owner_)) {
    other.path_.clear();
  }
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  PrivateFolder(std::filesystem::path path, platform::UniqueFd owner) : path_(std::move(path)), owner_(std::move(owner)) {}
  std::filesystem::path path_;
  platform::UniqueFd owner_;  // owner.lock, flocked
};

// The name of a folder's owner lock.
inline constexpr char kOwnerLockName[] = "owner.lock";

}  // namespace faxprint
