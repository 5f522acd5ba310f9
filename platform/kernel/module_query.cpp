// Questions about loaded modules: their handles, file names and exports.
#include <algorithm>
#include <string>

#include "module_image.h"
#include "module_names.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace platform::internal {
namespace {

// No table of this system comes near this many entries; the walk stops here
// even when a table lacks its terminating entry.
constexpr std::size_t kMaxOrdinalEntries = 0x10000;

// The export name a module's ordinal table gives `ordinal`, or null.
const char* NameOfOrdinal(const ModuleExports& exports, WORD ordinal) {
  const auto* table = static_cast<const NorvaneOrdinalEntry*>(exports.Find(kOrdinalTableSymbol));
  if (!table) return nullptr;
  for (std::size_t i = 0; i < kMaxOrdinalEntries && table[i].name; ++i) {
    if (table[i].ordinal == ordinal) return table[i].name;
  }
  return nullptr;
}

FARPROC FindExport(HMODULE module, LPCSTR proc_name) {
  if (!module) module = MainProgramModule();
  std::lock_guard lock(LoaderLock());
  ModuleExports exports(module);
  if (!exports.valid()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const char* name = IS_INTRESOURCE(proc_name) ? NameOfOrdinal(exports, LOWORD(reinterpret_cast<ULONG_PTR>(proc_name)))
                                               : proc_name;
  void* address = name ? exports.Find(name) : nullptr;
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

HMODULE FindModule(LPCWSTR module_name) {
  if (!module_name) return MainProgramModule();
  if (IsSystemLibraryName(WideView(module_name))) return LayerModule();
  auto name = MapModuleFileName(WideView(module_name));
  std::lock_guard lock(LoaderLock());
  std::optional<HMODULE> module = name ? FindLoadedModule(*name) : std::nullopt;
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return *module;
}

// Copies `path` with Windows' truncation rule: a short buffer gets what fits
// and a terminator, and the answer is then the buffer size.
DWORD CopyModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
  if (!buffer && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::filesystem::path> path = ModuleFilePath(module ? module : MainProgramModule());
  if (!path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::u16string wide = FromPath(*path);
  if (wide.size() < size) {
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  if (size == 0) return 0;
  std::copy_n(wide.begin(), size - 1, buffer);
  buffer[size - 1] = 0;
  return size;
}

}  // namespace
}  // namespace platform::internal

namespace platform {

HMODULE GetModuleOfAddress(const void* address) {
  HMODULE module = internal::ModuleOfAddress(address);
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

}  // namespace platform

extern "C" {

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name) {
  return platform::internal::AtExportBoundary<FARPROC>(
      nullptr, [&] { return platform::internal::FindExport(module, proc_name); });
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name) {
  return platform::internal::AtExportBoundary<HMODULE>(
      nullptr, [&] { return platform::internal::FindModule(module_name); });
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size) {
  return platform::internal::AtExportBoundary<DWORD>(
      0, [&] { return platform::internal::CopyModuleFileName(module, file_name, size); });
}

}  // extern "C"
