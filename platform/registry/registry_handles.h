// Key handles: the registry's own objects, apart from the kernel handle table.
//
// An HKEY that is not predefined is an index into a table of open keys (a
// multiple of 4 from a base far from kernel handles, never reused while the
// process runs), so a closed or made-up handle is told apart and answered
// with ERROR_INVALID_HANDLE instead of being followed.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/registry.h"
#include "registry_store.h"

namespace platform::internal::registry {

// What an open key handle stands for.
struct OpenKey {
  std::filesystem::path database;  // registry.db the key lives in
  std::int64_t instance = 0;       // that database's identity when the key was opened
  KeyId key = 0;
  REGSAM access = 0;               // granted rights, generic rights mapped
};

// The root a predefined handle names. HKEY_CURRENT_USER is the hive
// HKEY_USERS\<account's hive>, looked up (and made) at each use.
struct PredefinedKey {
  KeyId root = 0;
  bool current_user = false;
};
std::optional<PredefinedKey> FindPredefinedKey(HKEY handle);

// The rights a handle is granted for `desired`: generic rights and
// MAXIMUM_ALLOWED become the key rights they stand for, the 32/64-bit view
// flags are dropped.
REGSAM GrantedAccess(REGSAM desired);

// Every right a key has; predefined handles hold all of them.
inline constexpr REGSAM kAllKeyRights = KEY_ALL_ACCESS;

HKEY InsertOpenKey(OpenKey key);
// The open key behind `handle`; nullopt for a handle not (or no longer) open.
std::optional<OpenKey> LookupOpenKey(HKEY handle);
// False when `handle` was not open.
bool EraseOpenKey(HKEY handle);

}  // namespace platform::internal::registry
