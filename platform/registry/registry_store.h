// The registry store: registry.db, one SQLite database per machine root.
//
//   keys(id, parent, name, fold, last_write)   id never reused (AUTOINCREMENT),
//                                              so a handle to a deleted key
//                                              cannot land on a newer one
//   vals(id, key, name, fold, type, data)      id gives the enumeration order
//   meta(name, value)                          'instance': the database's identity
//
// The roots are rows with parent 0 and fixed ids. The database runs in WAL
// mode with a busy timeout, so several processes read and write it at once;
// every change is one transaction, so a crash leaves each value whole.
//
// A Store is one connection (sqlite_connection.h), owned by one thread: each
// thread keeps its own small cache of them, keyed by the database file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/last_error.h"
#include "registry_names.h"
#include "sqlite_connection.h"

namespace platform::internal::registry {

using KeyId = std::int64_t;

// The roots every database is made with.
inline constexpr KeyId kLocalMachineKey = 1;
inline constexpr KeyId kUsersKey = 2;
inline constexpr KeyId kClassesRootKey = 3;

// How long a call waits for another process's write to finish.
inline constexpr int kBusyTimeoutMs = 30000;

struct SubkeyRow {
  std::u16string name;
  std::int64_t last_write = 0;  // FILETIME ticks
};

struct ValueRow {
  std::u16string name;
  DWORD type = 0;
  Blob data;
};

struct KeyInfo {
  DWORD subkeys = 0;
  DWORD longest_subkey_chars = 0;
  DWORD values = 0;
  DWORD longest_value_name_chars = 0;
  DWORD longest_value_bytes = 0;
  std::int64_t last_write = 0;
};

// The Win32 code for a SQLite result code.
DWORD Win32ErrorFromSqlite(int rc);

// Now, in FILETIME ticks (100 ns since 1601-01-01 UTC).
std::int64_t FileTimeNow();

// Rolls back on scope exit unless committed.
using Transaction = sqlite::Transaction;

class Store : public sqlite::Connection {
 public:
  // This thread's store for the database at `path`, opened and set up on
  // first use. The pointer stays valid until the thread's next ForDatabase.
  static DWORD ForDatabase(const std::filesystem::path& path, Store** store);
  // Opens and sets up a new connection (the thread cache's factory).
  static DWORD OpenNew(const std::filesystem::path& path, std::unique_ptr<Store>* out);

  // The database's identity, chosen at random when it was made.
  std::int64_t instance() const { return instance_; }

  // ERROR_KEY_DELETED when the key is gone.
  DWORD CheckKey(KeyId key);
  // The key's parent (0 for a root); ERROR_KEY_DELETED when the key is gone.
  DWORD GetParent(KeyId key, KeyId* parent);
  // ERROR_FILE_NOT_FOUND when there is no such subkey.
  DWORD FindSubkey(KeyId parent, std::u16string_view name, KeyId* key);
  DWORD CreateSubkey(KeyId parent, std::u16string_view name, KeyId* key);
  // ERROR_NO_MORE_ITEMS past the last subkey.
  DWORD SubkeyAt(KeyId parent, DWORD index, SubkeyRow* row);
  DWORD HasSubkeys(KeyId key, bool* any);
  DWORD HasValues(KeyId key, bool* any);

  // ERROR_FILE_NOT_FOUND when there is no such value.
  DWORD ReadValue(KeyId key, std::u16string_view name, ValueRow* row);
  // ERROR_NO_MORE_ITEMS past the last value.
  DWORD ValueAt(KeyId key, DWORD index, ValueRow* row);
  // Creates or replaces; a replaced value keeps its name's case and its place.
  DWORD WriteValue(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
  // ERROR_FILE_NOT_FOUND when there is no such value.
  DWORD DeleteValue(KeyId key, std::u16string_view name);

  // Deletes the subtree under `key`: its values, its subkeys and theirs, and
  // the key itself when `including_key`.
  DWORD DeleteTree(KeyId key, bool including_key);
  // Marks the key as written now.
  DWORD Touch(KeyId key);
  DWORD GetInfo(KeyId key, KeyInfo* info);

 private:
  Store() : sqlite::Connection(ERROR_REGISTRY_IO_FAILED) {}
  DWORD SetUpSchema();

  std::int64_t instance_ = 0;
};

}  // namespace platform::internal::registry
