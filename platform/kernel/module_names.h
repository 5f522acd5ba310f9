// Windows module names to the files that stand for them.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/base/types.h"

namespace platform::internal {

struct ModuleFileName {
  std::filesystem::path path;  // the mapped name: a bare file name unless has_folder
  bool has_folder = false;
};

// Maps a module name as LoadLibrary and GetModuleHandle take it: a trailing
// ".dll" (any case) becomes ".so", ".exe" and a trailing "." are dropped, a
// name without extension gets ".so". nullopt for an empty name or one that
// ends in a folder separator.
std::optional<ModuleFileName> MapModuleFileName(std::u16string_view name);

// Whether two module files have the same file name, compared as Windows
// compares module names: ignoring the case of ASCII letters.
bool SameModuleFileName(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether `name` is one of the Windows system libraries whose calls the layer
// itself answers ("kernel32.dll", "ADVAPI32", "winspool.drv" ...): a bare
// name, matched ignoring ASCII case, with or without its own extension. A
// name with a folder never is one: it names a file.
bool IsSystemLibraryName(std::u16string_view name);

// The layer's own module (libplatform.so), which LoadLibrary and
// GetModuleHandle give for every system library name.
HMODULE LayerModule();

}  // namespace platform::internal
