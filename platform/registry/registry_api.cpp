// The exported registry calls: argument checks, handle resolution, access
// checks and the buffer protocols, over the store's transactions.
#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/registry.h"
#include "registry_handles.h"
#include "registry_names.h"
#include "registry_store.h"

namespace platform::internal::registry {
namespace {

constexpr REGSAM kDeleteRight = 0x00010000u;  // DELETE
// RegDeleteTreeW enumerates, reads and deletes through its handle.
constexpr REGSAM kDeleteTreeRights = kDeleteRight | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

// What RegCreateKeyExW makes of each option it knows; any other bit is invalid.
struct CreateOption {
  DWORD option;
  DWORD answer;
};
constexpr CreateOption kCreateOptions[] = {
    {REG_OPTION_VOLATILE, ERROR_NOT_SUPPORTED},  // volatile keys need a boot to vanish at
    {0x2u, ERROR_NOT_SUPPORTED},                 // REG_OPTION_CREATE_LINK: no links are kept
    {0x4u, ERROR_NOT_SUPPORTED},                 // REG_OPTION_BACKUP_RESTORE: no privileges here
    {REG_OPTION_OPEN_LINK, ERROR_SUCCESS},       // with no links, every key opens as itself
};

DWORD CheckCreateOptions(DWORD options) {
  for (const CreateOption& known : kCreateOptions) {
    if ((options & known.option) && known.answer != ERROR_SUCCESS) return known.answer;
    options &= ~known.option;
  }
  return options == 0 ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// The registry calls report through their result alone: the thread's last
// error is the caller's, whatever the layer's helpers set on the way.
class KeepLastError {
 public:
  KeepLastError() : saved_(GetLastError()) {}
  ~KeepLastError() { SetLastError(saved_); }
  KeepLastError(const KeepLastError&) = delete;
  KeepLastError& operator=(const KeepLastError&) = delete;

 private:
  DWORD saved_;
};

// Runs the body of an exported call: no exception leaves it.
template <typename Body>
LSTATUS Export(Body&& body) {
  KeepLastError keep;
  try {
    return static_cast<LSTATUS>(body());
  } catch (const std::bad_alloc&) {
    return static_cast<LSTATUS>(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return static_cast<LSTATUS>(ERROR_INTERNAL_ERROR);
  }
}

// A handle resolved for one call.
struct Target {
  Store* store = nullptr;
  std::filesystem::path database;
  KeyId key = 0;
  REGSAM access = 0;
  bool predefined = false;
};

// The account's hive under HKEY_USERS, made on first use as logging on makes
// it on Windows. Looked up without the write lock when it exists.
DWORD OpenUserHive(Store& store, KeyId* hive) {
  std::u16string name = CurrentUserHiveName();
  {
    Transaction read(store);
    if (DWORD code = read.BeginRead(); code != ERROR_SUCCESS) return code;
    DWORD code = store.FindSubkey(kUsersKey, name, hive);
    if (code != ERROR_FILE_NOT_FOUND) return code;
  }
  Transaction write(store);
  if (DWORD code = write.BeginWrite(); code != ERROR_SUCCESS) return code;
  DWORD code = store.FindSubkey(kUsersKey, name, hive);
  if (code == ERROR_FILE_NOT_FOUND) {
    code = store.CreateSubkey(kUsersKey, name, hive);
    if (code == ERROR_SUCCESS) code = store.Touch(kUsersKey);
  }
  if (code != ERROR_SUCCESS) return code;
  return write.Commit();
}

DWORD Resolve(HKEY handle, Target* target) {
  if (auto predefined = FindPredefinedKey(handle)) {
    // Predefined keys are those of the machine root of this moment.
    target->database = MachineRoot() / "registry.db";
    if (DWORD code = Store::ForDatabase(target->database, &target->store); code != ERROR_SUCCESS) return code;
    target->key = predefined->root;
    target->access = kAllKeyRights;
    target->predefined = true;
    if (predefined->current_user) return OpenUserHive(*target->store, &target->key);
    return ERROR_SUCCESS;
  }

  auto open = LookupOpenKey(handle);
  if (!open) return ERROR_INVALID_HANDLE;
  // An open key stays with the database it was opened in. When that file is
  // gone, so is the key; it is not made anew by using the handle.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(open->database, ec))) return ERROR_KEY_DELETED;
  if (DWORD code = Store::ForDatabase(open->database, &target->store); code != ERROR_SUCCESS) return code;
  if (target->store->instance() != open->instance) return ERROR_KEY_DELETED;
  target->database = open->database;
  target->key = open->key;
  target->access = open->access;
  return ERROR_SUCCESS;
}

DWORD Require(const Target& target, REGSAM rights) {
  return (target.access & rights) == rights ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Runs `query(store, key)` on the key that `handle` names, in one read
// transaction, once the handle is found to grant `rights` and the key is
// found to exist still (another handle may have deleted it). The queries of
// RegQueryValueExW, RegEnumKeyExW, RegEnumValueW and RegQueryInfoKeyW read
// their row this way, so each answers from one consistent view.
template <typename Query>
DWORD ReadFromKey(HKEY handle, REGSAM rights, Query&& query) {
  Target target;
  if (DWORD code = Resolve(handle, &target); code != ERROR_SUCCESS) return code;
  if (DWORD code = Require(target, rights); code != ERROR_SUCCESS) return code;
  Store& store = *target.store;
  Transaction read(store);
  if (DWORD code = read.BeginRead(); code != ERROR_SUCCESS) return code;
  if (DWORD code = store.CheckKey(target.key); code != ERROR_SUCCESS) return code;
  if (DWORD code = query(store, target.key); code != ERROR_SUCCESS) return code;
  return read.Commit();
}

// Follows `components` down from `base`. With `create`, makes what is
// missing (in the caller's write transaction) and says whether it did.
DWORD Walk(Store& store, KeyId base, std::span<const std::u16string_view> components, bool create, KeyId* key,
           bool* created) {
  KeyId current = base;
  bool made = false;
  for (std::u16string_view name : components) {
    KeyId next = 0;
    DWORD code = made ? ERROR_FILE_NOT_FOUND : store.FindSubkey(current, name, &next);
    if (code == ERROR_FILE_NOT_FOUND && create) {
      code = store.CreateSubkey(current, name, &next);
      if (code == ERROR_SUCCESS) code = store.Touch(current);
      made = true;
    }
    if (code != ERROR_SUCCESS) return code;
    current = next;
  }
  *key = current;
  if (created) *created = made;
  return ERROR_SUCCESS;
}

// A root, or the key a predefined handle itself names, cannot be deleted.
DWORD CheckDeletable(Store& store, const Target& target, bool is_handle_key, KeyId key, KeyId* parent) {
  if (DWORD code = store.GetParent(key, parent); code != ERROR_SUCCESS) return code;
  if (*parent == 0 || (is_handle_key && target.predefined)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

FILETIME ToFileTime(std::int64_t ticks) {
  auto value = static_cast<std::uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// Names out: the buffer holds *size characters with the terminator; on
// success *size is the length without it. A name that does not fit leaves
// both untouched.
DWORD DeliverName(std::u16string_view name, LPWSTR buffer, LPDWORD size) {
  if (*size <= name.size()) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Data out, the two-call protocol: no buffer asks for the size; a buffer too
// small gets ERROR_MORE_DATA and the size needed.
DWORD DeliverData(const ValueRow& row, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = row.type;
  if (!size) return ERROR_SUCCESS;
  auto needed = static_cast<DWORD>(row.data.size());
  if (data) {
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, row.data.data(), needed);
  }
  *size = needed;
  return ERROR_SUCCESS;
}

// The class of a key is not kept: it reads back as the empty string.
DWORD DeliverEmptyClass(LPWSTR buffer, LPDWORD size) {
  if (buffer) {
    if (*size == 0) return ERROR_MORE_DATA;
    buffer[0] = 0;
  }
  if (size) *size = 0;
  return ERROR_SUCCESS;
}

// Runs `change` on the values of the open key in one write transaction: the
// handle must allow setting values, the key must still exist, and its write
// time moves with the change.
template <typename Change>
DWORD ChangeValues(HKEY hKey, Change&& change) {
  Target target;
  if (DWORD code = Resolve(hKey, &target); code != ERROR_SUCCESS) return code;
  if (DWORD code = Require(target, KEY_SET_VALUE); code != ERROR_SUCCESS) return code;
  Store& store = *target.store;

  Transaction write(store);
  if (DWORD code = write.BeginWrite(); code != ERROR_SUCCESS) return code;
  if (DWORD code = store.CheckKey(target.key); code != ERROR_SUCCESS) return code;
  if (DWORD code = change(store, target.key); code != ERROR_SUCCESS) return code;
  if (DWORD code = store.Touch(target.key); code != ERROR_SUCCESS) return code;
  return write.Commit();
}

}  // namespace
}  // namespace platform::internal::registry

using namespace platform::internal::registry;

// ---------------------------------------------------------------------------
// Opening and closing keys.

extern "C" LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions,
                                          REGSAM samDesired, const SECURITY_ATTRIBUTES*, PHKEY phkResult,
                                          LPDWORD lpdwDisposition) {
  return Export([&]() -> DWORD {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    if (DWORD code = CheckCreateOptions(dwOptions); code != ERROR_SUCCESS) return code;
    std::vector<std::u16string_view> components;
    if (DWORD code = SplitKeyPath(platform::WideView(lpSubKey), components); code != ERROR_SUCCESS) return code;
    Target target;
    if (DWORD code = Resolve(hKey, &target); code != ERROR_SUCCESS) return code;
    Store& store = *target.store;

    // Most calls open a key that exists: try that without the write lock.
    KeyId key = 0;
    bool created = false;
    {
      Transaction read(store);
      if (DWORD code = read.BeginRead(); code != ERROR_SUCCESS) return code;
      if (DWORD code = store.CheckKey(target.key); code != ERROR_SUCCESS) return code;
      DWORD code = Walk(store, target.key, components, false, &key, nullptr);
      if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND) return code;
      if (code == ERROR_FILE_NOT_FOUND) key = 0;
    }
    if (key == 0) {
      Transaction write(store);
      if (DWORD code = write.BeginWrite(); code != ERROR_SUCCESS) return code;
      if (DWORD code = store.CheckKey(target.key); code != ERROR_SUCCESS) return code;
      if (DWORD code = Walk(store, target.key, components, true, &key, &created); code != ERROR_SUCCESS) return code;
      if (DWORD code = write.Commit(); code != ERROR_SUCCESS) return code;
    }

    *phkResult = InsertOpenKey({target.database, store.instance(), key, GrantedAccess(samDesired)});
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

extern "C" LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                        PHKEY phkResult) {
  return Export([&]() -> DWORD {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (ulOptions & ~REG_OPTION_OPEN_LINK) return ERROR_INVALID_PARAMETER;
    std::vector<std::u16string_view> components;
    if (DWORD code = SplitKeyPath(platform::WideView(lpSubKey), components); code != ERROR_SUCCESS) return code;
    if (components.empty() && FindPredefinedKey(hKey)) {
      *phkResult = hKey;
      return ERROR_SUCCESS;
    }
    Target target;
    if (DWORD code = Resolve(hKey, &target); code != ERROR_SUCCESS) return code;
    Store& store = *target.store;

    KeyId key = 0;
    Transaction read(store);
    if (DWORD code = read.BeginRead(); code != ERROR_SUCCESS) return code;
    if (DWORD code = store.CheckKey(target.key); code != ERROR_SUCCESS) return code;
    if (DWORD code = Walk(store, target.key, components, false, &key, nullptr); code != ERROR_SUCCESS) return code;
    if (DWORD code = read.Commit(); code != ERROR_SUCCESS) return code;

    *phkResult = InsertOpenKey({target.database, store.instance(), key, GrantedAccess(samDesired)});
    return ERROR_SUCCESS;
  });
}

extern "C" LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  return Export([&]() -> DWORD {
    if (FindPredefinedKey(hKey)) return ERROR_SUCCESS;
    return EraseOpenKey(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  });
}

// ---------------------------------------------------------------------------
// Values.

extern "C" LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
  return Export([&]() -> DWORD {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    ValueRow row;
    DWORD code = ReadFromKey(hKey, KEY_QUERY_VALUE, [&](Store& store, KeyId key) {
      return store.ReadValue(key, platform::WideView(lpValueName), &row);
    });
    if (code != ERROR_SUCCESS) return code;
    return DeliverData(row, lpType, lpData, lpcbData);
  });
}

extern "C" LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                         DWORD cbData) {
  return Export([&]() -> DWORD {
    if (!lpData && cbData != 0) return ERROR_NOACCESS;
    if (cbData > kMaxValueDataBytes) return ERROR_INVALID_PARAMETER;
    std::u16string_view name = platform::WideView(lpValueName);
    if (name.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
    std::span<const BYTE> data(lpData, lpData ? cbData : 0);
    return ChangeValues(hKey, [&](Store& store, KeyId key) { return store.WriteValue(key, name, dwType, data); });
  });
}

extern "C" LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return Export([&]() -> DWORD {
    const std::u16string_view name = platform::WideView(lpValueName);
    return ChangeValues(hKey, [&](Store& store, KeyId key) { return store.DeleteValue(key, name); });
  });
}

// ---------------------------------------------------------------------------
// Deleting keys.

extern "C" LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return Export([&]() -> DWORD {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    std::vector<std::u16string_view> components;
    if (DWORD code = SplitKeyPath(platform::WideView(lpSubKey), components); code != ERROR_SUCCESS) return code;
    Target target;
    if (DWORD code = Resolve(hKey, &target); code != ERROR_SUCCESS) return code;
    Store& store = *target.store;

    Transaction write(store);
    if (DWORD code = write.BeginWrite(); code != ERROR_SUCCESS) return code;
    if (DWORD code = store.CheckKey(target.key); code != ERROR_SUCCESS) return code;
    KeyId key = 0;
    if (DWORD code = Walk(store, target.key, components, false, &key, nullptr); code != ERROR_SUCCESS) return code;
    KeyId parent = 0;
    if (DWORD code = CheckDeletable(store, target, components.empty(), key, &parent); code != ERROR_SUCCESS) {
      return code;
    }
    // Windows refuses a key with subkeys with ERROR_ACCESS_DENIED, not a code of its own.
    bool has_subkeys = false;
    if (DWORD code = store.HasSubkeys(key, &has_subkeys); code != ERROR_SUCCESS) return code;
    if (has_subkeys) return ERROR_ACCESS_DENIED;
    if (DWORD code = store.DeleteTree(key, true); code != ERROR_SUCCESS) return code;
    if (DWORD code = store.Touch(parent); code != ERROR_SUCCESS) return code;
    return write.Commit();
  });
}

extern "C" LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  return Export([&]() -> DWORD {
    std::vector<std::u16string_view> components;
    if (DWORD code = SplitKeyPath(platform::WideView(lpSubKey), components); code != ERROR_SUCCESS) return code;
    Target target;
    if (DWORD code = Resolve(hKey, &target); code != ERROR_SUCCESS) return code;
    if (DWORD code = Require(target, kDeleteTreeRights); code != ERROR_SUCCESS) return code;
    Store& store = *target.store;

    Transaction write(store);
    if (DWORD code = write.BeginWrite(); code != ERROR_SUCCESS) return code;
    if (DWORD code = store.CheckKey(target.key); code != ERROR_SUCCESS) return code;

    if (!lpSubKey) {
      // Everything below the handle's key goes; deleting its values needs KEY_SET_VALUE.
      bool has_values = false;
      if (DWORD code = store.HasValues(target.key, &has_values); code != ERROR_SUCCESS) return code;
      if (has_values && Require(target, KEY_SET_VALUE) != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
      if (DWORD code = store.DeleteTree(target.key, false); code != ERROR_SUCCESS) return code;
      if (DWORD code = store.Touch(target.key); code != ERROR_SUCCESS) return code;
      return write.Commit();
    }

    KeyId key = 0;
    if (DWORD code = Walk(store, target.key, components, false, &key, nullptr); code != ERROR_SUCCESS) return code;
    KeyId parent = 0;
    if (DWORD code = CheckDeletable(store, target, components.empty(), key, &parent); code != ERROR_SUCCESS) {
      return code;
    }
    if (DWORD code = store.DeleteTree(key, true); code != ERROR_SUCCESS) return code;
    if (DWORD code = store.Touch(parent); code != ERROR_SUCCESS) return code;
    return write.Commit();
  });
}

// ---------------------------------------------------------------------------
// Enumeration and key information.

extern "C" LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        LPFILETIME lpftLastWriteTime) {
  return Export([&]() -> DWORD {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    SubkeyRow row;
    DWORD code = ReadFromKey(hKey, KEY_ENUMERATE_SUB_KEYS,
                             [&](Store& store, KeyId key) { return store.SubkeyAt(key, dwIndex, &row); });
    if (code != ERROR_SUCCESS) return code;

    // Nothing is written unless everything fits.
    if (*lpcchName <= row.name.size() || (lpClass && *lpcchClass == 0)) return ERROR_MORE_DATA;
    DeliverName(row.name, lpName, lpcchName);
    DeliverEmptyClass(lpClass, lpcchClass);
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(row.last_write);
    return ERROR_SUCCESS;
  });
}

extern "C" LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return Export([&]() -> DWORD {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    ValueRow row;
    DWORD code = ReadFromKey(hKey, KEY_QUERY_VALUE,
                             [&](Store& store, KeyId key) { return store.ValueAt(key, dwIndex, &row); });
    if (code != ERROR_SUCCESS) return code;

    if (DWORD code = DeliverName(row.name, lpValueName, lpcchValueName); code != ERROR_SUCCESS) return code;
    return DeliverData(row, lpType, lpData, lpcbData);
  });
}

extern "C" LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                           LPDWORD lpcbSecurityDescriptor, LPFILETIME lpftLastWriteTime) {
  return Export([&]() -> DWORD {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    KeyInfo info;
    DWORD code = ReadFromKey(hKey, KEY_QUERY_VALUE, [&](Store& store, KeyId key) { return store.GetInfo(key, &info); });
    if (code != ERROR_SUCCESS) return code;

    if (DWORD code = DeliverEmptyClass(lpClass, lpcchClass); code != ERROR_SUCCESS) return code;
    if (lpcSubKeys) *lpcSubKeys = info.subkeys;
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.longest_subkey_chars;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = info.values;
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.longest_value_name_chars;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = info.longest_value_bytes;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(info.last_write);
    return ERROR_SUCCESS;
  });
}
