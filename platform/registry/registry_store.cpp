#include "registry_store.h"

#include <chrono>
#include <memory>
#include <random>

namespace platform::internal::registry {

using sqlite::Statement;

namespace {

constexpr int kSchemaVersion = 1;

// The roots, made with the database. Their names only help a reader of the file.
struct RootKey {
  KeyId id;
  const char16_t* name;
};
constexpr RootKey kRootKeys[] = {
    {kLocalMachineKey, u"HKEY_LOCAL_MACHINE"},
    {kUsersKey, u"HKEY_USERS"},
    {kClassesRootKey, u"HKEY_CLASSES_ROOT"},
};

constexpr const char kCreateSchema[] =
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  last_write INTEGER NOT NULL,"
    "  UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals("
    "  id INTEGER PRIMARY KEY,"
    "  key INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, fold));"
    "CREATE INDEX IF NOT EXISTS vals_in_order ON vals(key, id);";

// Statements, by job. Each is prepared once per connection and kept.
constexpr const char kInsertRoot[] =
    "INSERT OR IGNORE INTO keys(id, parent, name, fold, last_write) VALUES(?1, 0, ?2, ?3, ?4)";
constexpr const char kInsertInstance[] = "INSERT OR IGNORE INTO meta(name, value) VALUES('instance', ?1)";
constexpr const char kSelectInstance[] = "SELECT value FROM meta WHERE name = 'instance'";
constexpr const char kSelectUserVersion[] = "PRAGMA user_version";
constexpr const char kSetUserVersion[] = "PRAGMA user_version = 1";
constexpr const char kSelectParent[] = "SELECT parent FROM keys WHERE id = ?1";
constexpr const char kSelectSubkey[] = "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2";
constexpr const char kInsertSubkey[] = "INSERT INTO keys(parent, name, fold, last_write) VALUES(?1, ?2, ?3, ?4)";
constexpr const char kSelectSubkeyAt[] =
    "SELECT name, last_write FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2";
constexpr const char kSelectAnySubkey[] = "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1";
constexpr const char kSelectAnyValue[] = "SELECT 1 FROM vals WHERE key = ?1 LIMIT 1";
constexpr const char kSelectValue[] = "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2";
constexpr const char kSelectValueAt[] =
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2";
constexpr const char kUpsertValue[] =
    "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data";
constexpr const char kDeleteValue[] = "DELETE FROM vals WHERE key = ?1 AND fold = ?2";
constexpr const char kDeleteTreeValues[] =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "
    "DELETE FROM vals WHERE key IN (SELECT id FROM tree)";
constexpr const char kDeleteTreeKeys[] =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "
    "DELETE FROM keys WHERE id IN (SELECT id FROM tree) AND (?2 OR id != ?1)";
constexpr const char kTouchKey[] = "UPDATE keys SET last_write = ?2 WHERE id = ?1";
constexpr const char kSelectSubkeyInfo[] =
    "SELECT COUNT(*), COALESCE(MAX(length(name)), 0) FROM keys WHERE parent = ?1";
constexpr const char kSelectValueInfo[] =
    "SELECT COUNT(*), COALESCE(MAX(length(name)), 0), COALESCE(MAX(length(data)), 0) FROM vals WHERE key = ?1";
constexpr const char kSelectLastWrite[] = "SELECT last_write FROM keys WHERE id = ?1";

// How many databases one thread keeps open: the current machine root's, and
// a few that handles opened under an earlier root still point at.
constexpr std::size_t kStoresPerThread = 4;

std::int64_t RandomInstance() {
  std::random_device device;
  std::uint64_t value = (std::uint64_t{device()} << 32) ^ device();
  // A positive SQLite integer; zero stays free to mean "no database".
  value &= 0x7FFF'FFFF'FFFF'FFFFull;
  return value == 0 ? 1 : static_cast<std::int64_t>(value);
}

}  // namespace

DWORD Win32ErrorFromSqlite(int rc) { return sqlite::Win32ErrorFromSqlite(rc, ERROR_REGISTRY_IO_FAILED); }

std::int64_t FileTimeNow() {
  // 1601-01-01 to 1970-01-01 in 100 ns ticks.
  constexpr std::int64_t kEpochDifference = 116444736000000000;
  auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return kEpochDifference + std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100;
}

// ---------------------------------------------------------------------------
// The thread's connections, and opening and setting up a database.

namespace {
thread_local sqlite::ThreadConnections<Store, kStoresPerThread> t_stores;
}  // namespace

DWORD Store::ForDatabase(const std::filesystem::path& path, Store** store) { return t_stores.Get(path, store); }

DWORD Store::OpenNew(const std::filesystem::path& path, std::unique_ptr<Store>* out) {
  std::unique_ptr<Store> store(new Store);
  if (DWORD code = store->OpenFile(path, kBusyTimeoutMs); code != ERROR_SUCCESS) return code;
  if (DWORD code = store->SetUpSchema(); code != ERROR_SUCCESS) return code;
  {
    Statement select(*store, kSelectInstance);
    if (!select.Step()) return select.NoRow(ERROR_BADDB);
    store->instance_ = select.Integer(0);
  }
  *out = std::move(store);
  return ERROR_SUCCESS;
}

DWORD Store::SetUpSchema() {
  auto version = [this](int* out) {
    Statement select(*this, kSelectUserVersion);
    if (!select.Step()) return select.status() != ERROR_SUCCESS ? select.status() : DWORD{ERROR_BADDB};
    *out = static_cast<int>(select.Integer(0));
    return DWORD{ERROR_SUCCESS};
  };
  int current = 0;
  if (DWORD code = version(&current); code != ERROR_SUCCESS) return code;
  if (current >= kSchemaVersion) return ERROR_SUCCESS;

  // Another process may be making the same database: decide under the write lock.
  Transaction transaction(*this);
  if (DWORD code = transaction.BeginWrite(); code != ERROR_SUCCESS) return code;
  if (DWORD code = version(&current); code != ERROR_SUCCESS) return code;
  if (current >= kSchemaVersion) return transaction.Commit();

  if (DWORD code = Execute(kCreateSchema); code != ERROR_SUCCESS) return code;
  std::int64_t now = FileTimeNow();
  for (const RootKey& root : kRootKeys) {
    Blob name = EncodeName(root.name);
    Blob fold = FoldName(root.name);
    Statement insert(*this, kInsertRoot);
    insert.Bind(1, root.id);
    insert.Bind(2, name);
    insert.Bind(3, fold);
    insert.Bind(4, now);
    if (DWORD code = insert.Run(); code != ERROR_SUCCESS) return code;
  }
  {
    Statement insert(*this, kInsertInstance);
    insert.Bind(1, RandomInstance());
    if (DWORD code = insert.Run(); code != ERROR_SUCCESS) return code;
  }
  if (DWORD code = Execute(kSetUserVersion); code != ERROR_SUCCESS) return code;
  return transaction.Commit();
}

// ---------------------------------------------------------------------------
// Keys.

DWORD Store::GetParent(KeyId key, KeyId* parent) {
  Statement select(*this, kSelectParent);
  select.Bind(1, key);
  if (!select.Step()) return select.status() != ERROR_SUCCESS ? select.status() : ERROR_KEY_DELETED;
  *parent = select.Integer(0);
  return ERROR_SUCCESS;
}

DWORD Store::CheckKey(KeyId key) {
  KeyId parent = 0;
  return GetParent(key, &parent);
}

DWORD Store::FindSubkey(KeyId parent, std::u16string_view name, KeyId* key) {
  Blob fold = FoldName(name);
  Statement select(*this, kSelectSubkey);
  select.Bind(1, parent);
  select.Bind(2, fold);
  if (!select.Step()) return select.status() != ERROR_SUCCESS ? select.status() : ERROR_FILE_NOT_FOUND;
  *key = select.Integer(0);
  return ERROR_SUCCESS;
}

DWORD Store::CreateSubkey(KeyId parent, std::u16string_view name, KeyId* key) {
  Blob bytes = EncodeName(name);
  Blob fold = FoldName(name);
  Statement insert(*this, kInsertSubkey);
  insert.Bind(1, parent);
  insert.Bind(2, bytes);
  insert.Bind(3, fold);
  insert.Bind(4, FileTimeNow());
  if (DWORD code = insert.Run(); code != ERROR_SUCCESS) return code;
  *key = LastInsertRowId();
  return ERROR_SUCCESS;
}

DWORD Store::SubkeyAt(KeyId parent, DWORD index, SubkeyRow* row) {
  Statement select(*this, kSelectSubkeyAt);
  select.Bind(1, parent);
  select.Bind(2, std::int64_t{index});
  if (!select.Step()) return select.status() != ERROR_SUCCESS ? select.status() : ERROR_NO_MORE_ITEMS;
  row->name = DecodeName(select.Bytes(0));
  row->last_write = select.Integer(1);
  return ERROR_SUCCESS;
}

DWORD Store::HasSubkeys(KeyId key, bool* any) {
  Statement select(*this, kSelectAnySubkey);
  select.Bind(1, key);
  *any = select.Step();
  return select.status();
}

DWORD Store::HasValues(KeyId key, bool* any) {
  Statement select(*this, kSelectAnyValue);
  select.Bind(1, key);
  *any = select.Step();
  return select.status();
}

DWORD Store::DeleteTree(KeyId key, bool including_key) {
  {
    Statement values(*this, kDeleteTreeValues);
    values.Bind(1, key);
    if (DWORD code = values.Run(); code != ERROR_SUCCESS) return code;
  }
  Statement keys(*this, kDeleteTreeKeys);
  keys.Bind(1, key);
  keys.Bind(2, std::int64_t{including_key ? 1 : 0});
  return keys.Run();
}

DWORD Store::Touch(KeyId key) {
  Statement update(*this, kTouchKey);
  update.Bind(1, key);
  update.Bind(2, FileTimeNow());
  return update.Run();
}

DWORD Store::GetInfo(KeyId key, KeyInfo* info) {
  // Names are stored as UTF-16, two bytes a character.
  {
    Statement subkeys(*this, kSelectSubkeyInfo);
    subkeys.Bind(1, key);
    if (!subkeys.Step()) return subkeys.status() != ERROR_SUCCESS ? subkeys.status() : ERROR_BADDB;
    info->subkeys = static_cast<DWORD>(subkeys.Integer(0));
    info->longest_subkey_chars = static_cast<DWORD>(subkeys.Integer(1) / 2);
  }
  {
    Statement values(*this, kSelectValueInfo);
    values.Bind(1, key);
    if (!values.Step()) return values.status() != ERROR_SUCCESS ? values.status() : ERROR_BADDB;
    info->values = static_cast<DWORD>(values.Integer(0));
    info->longest_value_name_chars = static_cast<DWORD>(values.Integer(1) / 2);
    info->longest_value_bytes = static_cast<DWORD>(values.Integer(2));
  }
  Statement last_write(*this, kSelectLastWrite);
  last_write.Bind(1, key);
  if (!last_write.Step()) return last_write.status() != ERROR_SUCCESS ? last_write.status() : ERROR_KEY_DELETED;
  info->last_write = last_write.Integer(0);
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Values.

namespace {

void ReadValueRow(std::u16string name, DWORD type, std::span<const BYTE> data, ValueRow* row) {
  row->name = std::move(name);
  row->type = type;
  row->data.assign(data.begin(), data.end());
}

}  // namespace

DWORD Store::ReadValue(KeyId key, std::u16string_view name, ValueRow* row) {
  Blob fold = FoldName(name);
  Statement select(*this, kSelectValue);
  select.Bind(1, key);
  select.Bind(2, fold);
  if (!select.Step()) return select.status() != ERROR_SUCCESS ? select.status() : ERROR_FILE_NOT_FOUND;
  ReadValueRow(DecodeName(select.Bytes(0)), static_cast<DWORD>(select.Integer(1)), select.Bytes(2), row);
  return ERROR_SUCCESS;
}

DWORD Store::ValueAt(KeyId key, DWORD index, ValueRow* row) {
  Statement select(*this, kSelectValueAt);
  select.Bind(1, key);
  select.Bind(2, std::int64_t{index});
  if (!select.Step()) return select.status() != ERROR_SUCCESS ? select.status() : ERROR_NO_MORE_ITEMS;
  ReadValueRow(DecodeName(select.Bytes(0)), static_cast<DWORD>(select.Integer(1)), select.Bytes(2), row);
  return ERROR_SUCCESS;
}

DWORD Store::WriteValue(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  Blob bytes = EncodeName(name);
  Blob fold = FoldName(name);
  Statement upsert(*this, kUpsertValue);
  upsert.Bind(1, key);
  upsert.Bind(2, bytes);
  upsert.Bind(3, fold);
  upsert.Bind(4, std::int64_t{type});
  upsert.Bind(5, data);
  return upsert.Run();
}

DWORD Store::DeleteValue(KeyId key, std::u16string_view name) {
  Blob fold = FoldName(name);
  Statement remove(*this, kDeleteValue);
  remove.Bind(1, key);
  remove.Bind(2, fold);
  if (DWORD code = remove.Run(); code != ERROR_SUCCESS) return code;
  return Changes() > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace platform::internal::registry
