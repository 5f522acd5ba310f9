// The test module (LrcTestModule.so), copied into a folder of the test's own
// and loaded from there, so that "beside the module" is that folder.
#pragma once

#include <filesystem>

#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace lrc_test {

class LoadedModuleCopy {
 public:
  explicit LoadedModuleCopy(const std::filesystem::path& folder) : path_(folder / "LrcTestModule.so") {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(LRC_TEST_MODULE, path_);
    module_ = LoadLibraryW(platform::FromPath(path_).c_str());
  }
  ~LoadedModuleCopy() {
    if (module_) FreeLibrary(module_);
  }
  LoadedModuleCopy(const LoadedModuleCopy&) = delete;
  LoadedModuleCopy& operator=(const LoadedModuleCopy&) = delete;

  HMODULE module() const { return module_; }

 private:
  std::filesystem::path path_;
  HMODULE module_ = nullptr;
};

}  // namespace lrc_test
