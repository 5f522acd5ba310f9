// The registry: keys and values under HKEY_LOCAL_MACHINE, HKEY_USERS,
// HKEY_CURRENT_USER and HKEY_CLASSES_ROOT, kept in registry.db under the
// machine root and shared by every process of the machine.
//
// The calls return their Win32 code (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA ...) and leave the thread's last error as it was.
//
//   * Names of keys and values match without regard to case (A-Z folding) and
//     keep the case they were first written with. Subkeys enumerate in name
//     order, case-insensitive; values in the order they were first written.
//   * HKEY_CURRENT_USER is HKEY_USERS\<hive of this process's account>
//     (platform::CurrentUserHiveName(): "S-1-5-18" for the system account,
//     else the POSIX user name). HKEY_CLASSES_ROOT is a root of its own.
//   * A value keeps its type and its exact bytes: a REG_SZ written without its
//     terminator reads back without it.
//   * Key paths use backslashes. A path may not start with one
//     (ERROR_BAD_PATHNAME) nor hold an empty component (ERROR_INVALID_PARAMETER);
//     one trailing backslash is ignored. A key name has at most 255
//     characters, a value name at most 16383, a value at most 16 MiB.
//   * A key handle remembers the access it was opened with: a write through a
//     handle opened for reading fails with ERROR_ACCESS_DENIED. Creating and
//     deleting subkeys is checked against the key itself, not the handle's
//     access, as on Windows; here every key allows it.
//   * A key deleted while a handle to it is open answers ERROR_KEY_DELETED.
//
// Volatile keys, links, key classes, security descriptors, change
// notification and the 32-bit view are not kept: RegCreateKeyExW answers
// REG_OPTION_VOLATILE with ERROR_NOT_SUPPORTED, KEY_WOW64_* flags are accepted
// and ignored, a class string is accepted and reads back empty.
#pragma once

#include "platform/base/types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

// The predefined keys have the values Windows gives them: a 32-bit constant
// sign-extended to the pointer width.
inline constexpr ULONG_PTR PredefinedKeyValue(DWORD value) {
  return static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(value)));
}
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(PredefinedKeyValue(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(PredefinedKeyValue(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(PredefinedKeyValue(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(PredefinedKeyValue(0x80000003u));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Options of RegCreateKeyExW and RegOpenKeyExW.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
inline constexpr DWORD REG_OPTION_VOLATILE = 0x1;
inline constexpr DWORD REG_OPTION_OPEN_LINK = 0x8;

// Dispositions of RegCreateKeyExW.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Access rights of a key handle. The generic rights (GENERIC_READ ...),
// MAXIMUM_ALLOWED and DELETE are accepted by value and mapped as Windows maps
// them for keys.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x00020019;   // READ_CONTROL | QUERY_VALUE | ENUMERATE_SUB_KEYS | NOTIFY
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_WRITE = 0x00020006;  // READ_CONTROL | SET_VALUE | CREATE_SUB_KEY
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

extern "C" {

// Opens the key hKey\lpSubKey, creating it and every missing key above it.
// *lpdwDisposition (optional) tells REG_CREATED_NEW_KEY from
// REG_OPENED_EXISTING_KEY. An empty lpSubKey opens hKey's own key anew.
LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                               REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition);

// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing. A null or
// empty lpSubKey on a predefined key hands back that predefined key.
LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);

// Closes a key handle; closing a predefined key succeeds and does nothing.
LSTATUS WINAPI RegCloseKey(HKEY hKey);

// Reads a value (null or empty name: the key's default value). With null
// lpData, *lpcbData receives the size; a buffer too small gives
// ERROR_MORE_DATA with the size needed in *lpcbData.
LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData);

// Writes a value of any type with exactly cbData bytes, in one transaction.
LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData);

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

// Deletes a key and its values; a key that has subkeys is refused with
// ERROR_ACCESS_DENIED, as are the predefined keys themselves.
LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);

// Deletes hKey\lpSubKey with everything below it, or with a null lpSubKey
// everything below hKey (its values and subkeys), keeping hKey's key.
LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// The dwIndex-th subkey in name order; ERROR_NO_MORE_ITEMS past the last.
// *lpcchName holds the buffer size in characters, terminator included, and
// receives the name's length without it. A name that does not fit gives
// ERROR_MORE_DATA and leaves the buffer and *lpcchName untouched (size the
// buffer with RegQueryInfoKeyW).
LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPWSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);

// The dwIndex-th value: its name with the protocol of RegEnumKeyExW, its data
// with that of RegQueryValueExW. When only the data does not fit, the name,
// type and needed size are still returned with ERROR_MORE_DATA.
LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// Counts of subkeys and values and the longest names (in characters, without
// the terminator) and data (in bytes). Class and security descriptor sizes are 0.
LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, LPFILETIME lpftLastWriteTime);
}
