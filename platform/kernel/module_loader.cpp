// LoadLibrary and FreeLibrary: finding a library's file, loading it, counting
// references, and calling DllMain on the first load and the last free.
#include <dlfcn.h>
#include <elf.h>

#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "module_image.h"
#include "module_names.h"
#include "platform/base/code_page.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace platform::internal {
namespace {

constexpr DWORD kSupportedLoadFlags = LOAD_WITH_ALTERED_SEARCH_PATH;

#if defined(__x86_64__)
constexpr Elf64_Half kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kThisMachine = EM_AARCH64;
#else
#error "name this machine's ELF e_machine"
#endif

using DllMainProc = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

// A library loaded through LoadLibrary. Each reference is one dlopen of
// `loader_handle`, so the loader's own count moves with ours.
struct LoadedLibrary {
  void* loader_handle = nullptr;
  DWORD references = 0;
};

std::map<HMODULE, LoadedLibrary>& Libraries() {
  static auto* libraries = new std::map<HMODULE, LoadedLibrary>;
  return *libraries;
}

HMODULE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Whether `file` is a shared library this process can map: an ELF shared
// object of this machine's class, byte order and architecture. Reading the
// header first tells a wrong file (ERROR_BAD_EXE_FORMAT) from a library the
// loader refused for another reason.
bool IsSharedLibraryForThisMachine(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof(header))) return false;
  return header.e_ident[EI_MAG0] == ELFMAG0 && header.e_ident[EI_MAG1] == ELFMAG1 &&
         header.e_ident[EI_MAG2] == ELFMAG2 && header.e_ident[EI_MAG3] == ELFMAG3 &&
         header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == ELFDATA2LSB &&
         header.e_type == ET_DYN && header.e_machine == kThisMachine;
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The folders a bare name is looked for in, in order: the calling module's
// own folder, then the driver folder.
std::vector<std::filesystem::path> SearchFolders(const void* caller) {
  std::vector<std::filesystem::path> folders;
  if (auto path = ModuleFilePath(ModuleOfAddress(caller))) folders.push_back(path->parent_path());
  if (auto drivers = GetMachineFolder(MachineFolder::kDrivers)) folders.push_back(*drivers);
  return folders;
}

// The file a module name designates, or the loaded module it already names.
struct Resolved {
  std::optional<std::filesystem::path> file;
  HMODULE program = nullptr;  // set when the name is the main program's
};

Resolved ResolveModuleFile(const ModuleFileName& name, const void* caller) {
  if (name.has_folder) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(name.path, ec);
    if (ec || !IsFile(file)) return {};
    return {file};
  }
  // A module of that name already in the process is used wherever it came from.
  if (auto loaded = FindLoadedModule(name)) {
    if (*loaded == MainProgramModule()) return {std::nullopt, *loaded};
    return {ModuleFilePath(*loaded)};
  }
  for (const std::filesystem::path& folder : SearchFolders(caller)) {
    std::filesystem::path file = folder / name.path;
    if (IsFile(file)) return {file};
  }
  return {};
}

// Calls DllMain; an exception out of it counts as a refusal.
bool CallDllMain(DllMainProc entry, HMODULE module, DWORD reason) {
  try {
    return entry(module, reason, nullptr) != FALSE;
  } catch (...) {
    return false;
  }
}

DllMainProc FindDllMain(void* loader_handle, HMODULE module) {
  return reinterpret_cast<DllMainProc>(FindOwnExport(loader_handle, module, "DllMain"));
}

// The library's first reference: enter it in the table, then let its DllMain
// decide. On refusal DllMain gets its DETACH, as Windows undoes a failed attach.
HMODULE AttachLibrary(void* loader_handle, HMODULE module) {
  auto& libraries = Libraries();
  try {
    libraries.emplace(module, LoadedLibrary{loader_handle, 1});
  } catch (const std::bad_alloc&) {
    dlclose(loader_handle);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  // Entered before DllMain runs, so that a DllMain loading itself again takes
  // a plain reference instead of a second attach.
  if (DllMainProc entry = FindDllMain(loader_handle, module)) {
    if (!CallDllMain(entry, module, DLL_PROCESS_ATTACH)) {
      CallDllMain(entry, module, DLL_PROCESS_DETACH);
      libraries.erase(module);
      dlclose(loader_handle);
      return Fail(ERROR_DLL_INIT_FAILED);
    }
  }
  return module;
}

HMODULE LoadModule(LPCWSTR file_name, HANDLE file, DWORD flags, const void* caller) {
  if (!file_name || !*file_name || file || (flags & ~kSupportedLoadFlags) != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // The layer is loaded already (everything links it); a system library name
  // takes no reference on it, just as its FreeLibrary drops none.
  if (IsSystemLibraryName(WideView(file_name))) return LayerModule();
  auto name = MapModuleFileName(WideView(file_name));
  if (!name) return Fail(ERROR_MOD_NOT_FOUND);

  std::lock_guard lock(LoaderLock());
  Resolved resolved = ResolveModuleFile(*name, caller);
  if (resolved.program) return resolved.program;  // the program is never loaded twice
  if (!resolved.file) return Fail(ERROR_MOD_NOT_FOUND);
  if (!IsSharedLibraryForThisMachine(*resolved.file)) return Fail(ERROR_BAD_EXE_FORMAT);

  void* loader_handle = dlopen(resolved.file->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!loader_handle) return Fail(ERROR_MOD_NOT_FOUND);
  HMODULE module = ModuleOfLoaderHandle(loader_handle);
  if (!module) {
    dlclose(loader_handle);
    return Fail(ERROR_MOD_NOT_FOUND);
  }
  auto& libraries = Libraries();
  if (auto it = libraries.find(module); it != libraries.end()) {
    ++it->second.references;  // dlopen took the loader's matching reference
    return module;
  }
  return AttachLibrary(loader_handle, module);
}

BOOL FreeModule(HMODULE module) {
  std::lock_guard lock(LoaderLock());
  auto& libraries = Libraries();
  auto it = libraries.find(module);
  if (it == libraries.end()) {
    // Neither the program nor the layer (what a system library name gives) is ever unloaded.
    if (module && (module == MainProgramModule() || module == LayerModule())) return TRUE;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  void* loader_handle = it->second.loader_handle;
  if (--it->second.references == 0) {
    // Out of the table before DETACH runs: a DllMain that loads itself again
    // starts a new entry with a reference of its own.
    libraries.erase(it);
    if (DllMainProc entry = FindDllMain(loader_handle, module)) CallDllMain(entry, module, DLL_PROCESS_DETACH);
  }
  dlclose(loader_handle);
  return TRUE;
}

}  // namespace
}  // namespace platform::internal

// The exported entry points. Each one notes its own return address: that is
// the calling module, whose folder a bare name is looked for in first.
extern "C" {

HMODULE WINAPI LoadLibraryExW(LPCWSTR file_name, HANDLE file, DWORD flags) {
  const void* caller = __builtin_return_address(0);
  return platform::internal::AtExportBoundary<HMODULE>(
      nullptr, [&] { return platform::internal::LoadModule(file_name, file, flags, caller); });
}

HMODULE WINAPI LoadLibraryW(LPCWSTR file_name) {
  const void* caller = __builtin_return_address(0);
  return platform::internal::AtExportBoundary<HMODULE>(
      nullptr, [&] { return platform::internal::LoadModule(file_name, nullptr, 0, caller); });
}

HMODULE WINAPI LoadLibraryA(LPCSTR file_name) {
  const void* caller = __builtin_return_address(0);
  return platform::internal::AtExportBoundary<HMODULE>(nullptr, [&]() -> HMODULE {
    if (!file_name) return platform::internal::Fail(ERROR_INVALID_PARAMETER);
    // ANSI names are in the machine's code page; a byte sequence it does not hold is refused.
    auto wide = platform::AnsiToWide(file_name, CP_ACP, MB_ERR_INVALID_CHARS);
    if (!wide) return platform::internal::Fail(ERROR_NO_UNICODE_TRANSLATION);
    return platform::internal::LoadModule(wide->c_str(), nullptr, 0, caller);
  });
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  return platform::internal::AtExportBoundary<BOOL>(FALSE, [&] { return platform::internal::FreeModule(module); });
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
