// The parts of a path, and the path of a module's language file.
#include <array>

#include "lrc/lrc_reader.h"
#include "platform/base/path.h"
#include "platform/kernel/module.h"

void SplitPathParts(std::u16string_view path, std::u16string* folder, std::u16string* name,
                    std::u16string* extension) {
  // Native paths: the folder runs to the last '/', which it keeps.
  const std::size_t slash = path.rfind(u'/');
  const std::size_t name_start = slash == std::u16string_view::npos ? 0 : slash + 1;
  const std::u16string_view file_name = path.substr(name_start);
  const std::u16string_view stem = platform::StripExtension(file_name);
  if (folder) folder->assign(path.substr(0, name_start));
  if (name) name->assign(stem);
  if (extension) extension->assign(file_name.substr(stem.size()));
}

std::u16string MakeLrcPath(HMODULE module, std::u16string_view file_name) {
  std::array<WCHAR, MAX_PATH> module_path{};
  const DWORD length = GetModuleFileNameW(module, module_path.data(), MAX_PATH);
  // A path that did not fit is no path.
  if (length == 0 || length >= MAX_PATH) return {};
  std::u16string folder;
  std::u16string module_name;
  SplitPathParts(std::u16string_view(module_path.data(), length), &folder, &module_name, nullptr);
  std::u16string name;
  std::u16string extension;
  SplitPathParts(file_name, nullptr, &name, &extension);
  return folder + (name.empty() ? module_name : name) + (extension.empty() ? std::u16string(u".lrc") : extension);
}
