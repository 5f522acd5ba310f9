// What the dynamic loader knows about the modules mapped into this process:
// which module holds an address, where its file is, its own exports.
#pragma once

#include <filesystem>
#include <mutex>
#include <new>
#include <optional>

#include "module_names.h"
#include "platform/base/last_error.h"
#include "platform/base/types.h"

namespace platform::internal {

// The loader lock: held while the module table changes, while DllMain runs
// and while exports are looked up. Recursive, because a DllMain may load or
// free other libraries on its own thread.
std::recursive_mutex& LoaderLock();

// The module (its mapping base) that holds `address`, or null.
HMODULE ModuleOfAddress(const void* address);

// The main program's module.
HMODULE MainProgramModule();

// Whether `module` is the base of a module mapped now.
bool IsLoadedModule(HMODULE module);

// The absolute path of a loaded module's file; nullopt when `module` is not one.
std::optional<std::filesystem::path> ModuleFilePath(HMODULE module);

// The module that a dlopen handle stands for.
HMODULE ModuleOfLoaderHandle(void* loader_handle);

// An export that `module` itself defines, looked up through `loader_handle`;
// null when the name is not defined there (a definition in one of the
// module's dependencies does not count).
void* FindOwnExport(void* loader_handle, HMODULE module, const char* name);

// A loaded module that `name` designates: by file for a path, by file name
// (ignoring ASCII case) for a bare name.
std::optional<HMODULE> FindLoadedModule(const ModuleFileName& name);

// A loader handle on a module that is already loaded, for looking up its
// exports; it keeps the module mapped while it lives.
class ModuleExports {
 public:
  explicit ModuleExports(HMODULE module);
  ~ModuleExports();
  ModuleExports(const ModuleExports&) = delete;
  ModuleExports& operator=(const ModuleExports&) = delete;

  bool valid() const { return handle_ != nullptr; }
  void* Find(const char* name) const { return FindOwnExport(handle_, module_, name); }

 private:
  HMODULE module_;
  void* handle_ = nullptr;
};

// Runs `body` at an exported function's edge: an exception never leaves it,
// it becomes `failure` with the last error set.
template <typename Result, typename Body>
Result AtExportBoundary(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INTERNAL_ERROR);
  }
  return failure;
}

}  // namespace platform::internal
