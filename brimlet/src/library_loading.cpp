#include <vector>

#include "brimlet/utilities.h"
#include "own_module.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell_folders.h"

extern "C" HMODULE WINAPI LoadLibraryMyF(LPCWSTR file_name) {
  if (!file_name || !*file_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string own_path = brimlet::OwnModulePath();
  std::u16string folder(platform::SplitPath(own_path).folder);
  if (folder.empty()) {
    WCHAR system[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    folder.assign(system, n);
  }
  return LoadLibraryW(platform::AppendPath(folder, platform::WideView(file_name)).c_str());
}
