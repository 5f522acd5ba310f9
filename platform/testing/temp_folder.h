// A private folder for one test's files, removed with everything in it when
// the object goes, so that no run leaves anything behind in the temp folder.
#pragma once

#include <filesystem>

namespace platform::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::testing
