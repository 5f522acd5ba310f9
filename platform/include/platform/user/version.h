// Version information: the RT_VERSION resource of a module file.
//
// The block has the layout of a VS_VERSIONINFO resource: a tree of nodes,
// each {WORD wLength, WORD wValueLength, WORD wType, key text, padding to 4,
// value, padding to 4, children}, the root "VS_VERSION_INFO" holding a
// VS_FIXEDFILEINFO and the children "StringFileInfo" (string tables named by
// language and code page in hex, "041104B0", holding text values) and
// "VarFileInfo" (its "Translation" value: pairs of WORD language, WORD code
// page).
//
// Files. The version information of a file is that of the loaded module the
// file is (the main program or a library, compared as files, so any path to
// it does): the resources of a file are read from the module's registered
// table, never from the file itself. A file that is not loaded, or is no
// module of this system, has no version information.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
NORVANE_RECORD_SIZE(VS_FIXEDFILEINFO, 52);
NORVANE_RECORD_OFFSET(VS_FIXEDFILEINFO, dwFileVersionMS, 8);
NORVANE_RECORD_OFFSET(VS_FIXEDFILEINFO, dwFileType, 36);

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
inline constexpr DWORD VFT_APP = 0x00000001;
inline constexpr DWORD VFT_DLL = 0x00000002;
inline constexpr DWORD VFT_DRV = 0x00000003;
inline constexpr DWORD VFT2_DRV_PRINTER = 0x00000001;

extern "C" {

// GetFileVersionInfoSizeW: the size of the file's version block (*lpdwHandle,
// when given, is set to 0). 0 with ERROR_FILE_NOT_FOUND for a file that does
// not exist, ERROR_RESOURCE_TYPE_NOT_FOUND for a file without version
// information (see the top of this file), ERROR_INVALID_PARAMETER for a
// null name.
DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);

// GetFileVersionInfoW copies the block into lpData. A buffer smaller than the
// block is refused (FALSE with ERROR_INSUFFICIENT_BUFFER) rather than filled
// with a cut block that VerQueryValueW would read past. Other failures as
// for the size.
BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);

// VerQueryValueW finds a value in a block by path, its keys compared without
// regard to case:
//   "\"                          the VS_FIXEDFILEINFO; *puLen its size
//   "\VarFileInfo\Translation"   the language and code-page pairs; *puLen bytes
//   "\StringFileInfo\041104B0\FileVersion" (any table and key)
//                                the text; *puLen its characters with the
//                                terminator
// TRUE with *lplpBuffer pointing into the block; FALSE (and *puLen 0) when
// the path names no value or the block is damaged. The block is read only
// within the length its root node gives.
BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

}  // extern "C"
