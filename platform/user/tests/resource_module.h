// The resource tests' module: TestResources.so, built beside the test
// program with its resources compiled in (modules/test_resources.restext).
#pragma once

#include <filesystem>

#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace user_test {

inline std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

inline std::filesystem::path ResourceModulePath() { return ProgramFolder() / "TestResources.so"; }

// Loads the module for one scope.
class ResourceModule {
 public:
  ResourceModule() : module_(LoadLibraryW(platform::FromPath(ResourceModulePath()).c_str())) {}
  ~ResourceModule() {
    if (module_) FreeLibrary(module_);
  }
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace user_test
