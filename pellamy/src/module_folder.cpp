/*
 * Finds the folder that holds the library's own file, and loads other libraries from that folder
 * first, falling back to a load by bare name.
 */
#include "module_folder.h"

#include "own_module.h"
#include "platform/base/path.h"
#include "platform/kernel/module.h"

namespace pellamy {
namespace {

// A module path longer than this gives no folder, so LoadBesideModule goes straight to the bare
// name.
constexpr std::size_t kMaxModulePathChars = 260;

}  // namespace

std::u16string ModuleFolder() {
  const std::u16string path = trennic::OwnModulePath();
  if (path.empty() || path.size() > kMaxModulePathChars) return {};
  const platform::PathSplit split = platform::SplitPath(path);
  if (split.folder.empty()) return {};
  std::u16string folder(split.folder);
  // A folder of just "/" already ends in its separator; any other folder gets one so that a file
  // name can be appended directly.
  if (folder != u"/") folder += u'/';
  return folder;
}

HMODULE LoadBesideModule(std::u16string_view file_name) {
  const std::u16string name(file_name);
  const std::u16string folder = ModuleFolder();
  HMODULE module = nullptr;
  if (!folder.empty()) module = LoadLibraryW((folder + name).c_str());
  // The bare name is tried only when there was no folder or the load from the folder failed.
  if (module == nullptr) module = LoadLibraryW(name.c_str());
  return module;
}

}  // namespace pellamy
