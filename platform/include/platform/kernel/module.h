// Modules: LoadLibrary and friends on the dynamic loader.
//
// An HMODULE is the address the module is mapped at (its ELF header), as an
// HMODULE on Windows is the image base: LoadLibraryW, GetModuleHandleW and
// GetModuleOfAddress give the same value for the same library, and the layer
// tells a live module from a stale or made-up value by asking the loader.
//
// File names. A trailing ".dll" (any case) becomes ".so", a trailing ".exe"
// or "." is dropped, and a name without extension gets ".so", as Windows adds
// ".dll". Paths are native POSIX paths; '/' separates folders.
//
// Search. A name with a folder is loaded from exactly there. A bare name is
// first matched against the modules already in the process (case-insensitive,
// as Windows matches module names); if none has that file name it is looked
// for in the folder of the calling module (the library or program whose code
// called LoadLibrary, found by the call's return address: a function that
// ends in a tail call to LoadLibrary passes on its own caller), then in the
// driver folder of the machine root.
//
// Loading is dlopen(RTLD_NOW | RTLD_LOCAL). Each successful LoadLibrary is one
// reference; FreeLibrary drops one and unloads the library with the last.
//
// DllMain. A library that exports
//   extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// is called with DLL_PROCESS_ATTACH (reserved = NULL) when its first reference
// is taken, and with DLL_PROCESS_DETACH (reserved = NULL) before the last one
// is dropped. An ATTACH answer of FALSE fails the load: the library gets its
// DETACH call, is unloaded, and LoadLibrary returns NULL with
// ERROR_DLL_INIT_FAILED. Thread notifications are not sent, and nothing is
// called at process exit. A library linked at build time (DT_NEEDED) gets
// its ATTACH from its first LoadLibrary, if any. DllMain runs under the
// loader lock, which the calling thread may take again (a DllMain may load
// or free other libraries); other threads' loads wait for it.
//
// Symbols. GetProcAddress and DllMain find only a module's own exports, never
// a symbol one of its dependencies defines.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// LoadLibraryExW flags. LOAD_WITH_ALTERED_SEARCH_PATH asks that a library's
// dependencies be found beside it; every library here is linked with
// RUNPATH=$ORIGIN, which does exactly that, so it changes nothing further.
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

// A resource or export named by a number instead of a text: the number sits in
// the low word of the name pointer, and no real name lies below 0x10000.
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#endif
#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif

// Exports by ordinal. ELF has no export ordinals, so a library that is called
// by ordinal also exports a table that names them:
//
//   extern "C" __attribute__((visibility("default")))
//   const NorvaneOrdinalEntry NorvaneOrdinals[] = {
//       {1, "DrvQueryDriverInfo"}, {7, "DrvEnableDriver"}, {0, nullptr}};
//
// ending with an entry whose name is null. GetProcAddress(module,
// MAKEINTRESOURCEA(7)) looks 7 up there and returns the export it names; a
// number the table does not list, or a table missing altogether, gives NULL
// with ERROR_PROC_NOT_FOUND. The entry lives in the library's own memory and
// is read by libplatform, so its layout is fixed.
struct NorvaneOrdinalEntry {
  WORD ordinal;
  const char* name;
};
static_assert(sizeof(NorvaneOrdinalEntry) == 16);
static_assert(offsetof(NorvaneOrdinalEntry, ordinal) == 0 && offsetof(NorvaneOrdinalEntry, name) == 8);

namespace platform {

// The symbol name of the ordinal table.
inline constexpr char kOrdinalTableSymbol[] = "NorvaneOrdinals";

// GetModuleOfAddress returns the module that holds `address` (code or data),
// or NULL with ERROR_MOD_NOT_FOUND. A library finds its own HMODULE, for
// resources or its own file name, by passing the address of one of its own
// file-local functions or variables: no DllMain is needed for that.
HMODULE GetModuleOfAddress(const void* address);

}  // namespace platform

extern "C" {

// LoadLibraryExW loads a library (see above for names and search) and returns
// its HMODULE. `file` must be NULL and `flags` 0 or
// LOAD_WITH_ALTERED_SEARCH_PATH (else ERROR_INVALID_PARAMETER). Failures:
// ERROR_MOD_NOT_FOUND (no such file, or the loader refused it, e.g. for a
// missing dependency), ERROR_BAD_EXE_FORMAT (not a shared library for this
// machine), ERROR_DLL_INIT_FAILED (its DllMain refused).
HMODULE WINAPI LoadLibraryExW(LPCWSTR file_name, HANDLE file, DWORD flags);
HMODULE WINAPI LoadLibraryW(LPCWSTR file_name);
// LoadLibraryA takes the name in the ANSI code page. Module names are ASCII,
// which every supported code page shares; a name with other bytes fails with
// ERROR_NO_UNICODE_TRANSLATION.
HMODULE WINAPI LoadLibraryA(LPCSTR file_name);

// FreeLibrary drops one reference taken by LoadLibrary. FALSE with
// ERROR_MOD_NOT_FOUND for a module that holds no such reference. The main
// program is never unloaded: freeing it succeeds and does nothing.
BOOL WINAPI FreeLibrary(HMODULE module);

// DisableThreadLibraryCalls: thread notifications are never sent here, so
// asking for none always holds for a module; FALSE with
// ERROR_INVALID_PARAMETER for NULL.
BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);

// GetProcAddress finds an export of `module` (NULL: the main program) by name,
// or by ordinal when `proc_name` is MAKEINTRESOURCEA(n). NULL with
// ERROR_PROC_NOT_FOUND when there is none, ERROR_MOD_NOT_FOUND when `module`
// is not a loaded module.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name);

// GetModuleHandleW: NULL names the main program; a name (mapped as for
// LoadLibrary; a bare name matches the file name, a path the file) gives a
// module already loaded, without taking a reference, or NULL with
// ERROR_MOD_NOT_FOUND.
HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name);

// GetModuleFileNameW writes the absolute path of `module` (NULL: the main
// program, as /proc/self/exe names it) and returns its length without the
// terminator. A buffer too short gets the first size-1 characters and a
// terminator, and the call returns `size` with ERROR_INSUFFICIENT_BUFFER
// (with size 0: returns 0). 0 with ERROR_MOD_NOT_FOUND for a module that is
// not loaded.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);

}  // extern "C"
