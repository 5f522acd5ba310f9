// Module resources: finding a resource of a module, its bytes, and the
// module's string table.
//
// A module's resources are data built into it: its resource text (see
// platform/user/rescomp/README.md) is compiled at build time into a table
// that registers itself with the module when the module is loaded
// (resource_table.h), so the module handle LoadLibraryW returned — or NULL
// for the main program — finds them. The bytes of each resource have the
// layout Windows gives that type: RT_STRING blocks of sixteen counted
// strings, RT_DIALOG an extended dialog template (dialog_template.h),
// RT_BITMAP a packed DIB, RT_ICON and RT_GROUP_ICON the icon images and their
// directory, RT_VERSION a VS_VERSIONINFO block (version.h). A module has one
// language; FindResourceW does not choose among languages.
#pragma once

#include "platform/base/types.h"
#include "platform/kernel/module.h"
#include "platform/user/window_types.h"

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif

// Resource types.
inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCEW(2);
inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(3);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(5);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(10);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(14);
inline LPCWSTR const RT_VERSION = MAKEINTRESOURCEW(16);

extern "C" {

// FindResourceW finds a resource of hModule (NULL: the main program) by name
// and type, each a MAKEINTRESOURCEW number, a text (compared without regard
// to case) or "#n" for the number n. NULL with ERROR_RESOURCE_DATA_NOT_FOUND
// when the module has no resources (or is not loaded),
// ERROR_RESOURCE_TYPE_NOT_FOUND when it has none of that type,
// ERROR_RESOURCE_NAME_NOT_FOUND when none of that type has the name.
HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);

// SizeofResource: the resource's size in bytes (0 with ERROR_INVALID_HANDLE
// for an HRSRC no loaded module holds). LoadResource: a handle whose
// LockResource is the first byte of the resource; the bytes are read-only
// and stay valid while the module is loaded. FreeResource does nothing and
// returns FALSE, as on Windows.
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
BOOL WINAPI FreeResource(HGLOBAL hResData);

// LoadStringW reads string uID of hInstance's string table.
//   cchBufferMax > 0: copies at most cchBufferMax - 1 characters and a
//   terminator and returns the number copied.
//   cchBufferMax == 0: *(LPCWSTR*)lpBuffer receives a read-only pointer to the
//   string inside the resource, which is not terminated, and the result is
//   its full length.
// A string that does not exist (no block for it, or an empty slot) gives 0
// with the resource error of FindResourceW (ERROR_RESOURCE_NAME_NOT_FOUND for
// a missing string of a module that has a string table), and an empty buffer.
// 0 with ERROR_INVALID_PARAMETER for a null lpBuffer.
int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

}  // extern "C"
