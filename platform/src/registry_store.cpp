#include "registry_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace platform::internal::registry {
namespace {

// SQLite's primary result codes and what a registry call reports for them.
struct SqliteError {
  int sqlite;
  DWORD win32;
};
constexpr SqliteError kSqliteErrors[] = {
    {SQLITE_OK, ERROR_SUCCESS},
    {SQLITE_NOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {SQLITE_BUSY, ERROR_BUSY},
    {SQLITE_LOCKED, ERROR_BUSY},
    {SQLITE_FULL, ERROR_DISK_FULL},
    {SQLITE_READONLY, ERROR_ACCESS_DENIED},
    {SQLITE_PERM, ERROR_ACCESS_DENIED},
    {SQLITE_AUTH, ERROR_ACCESS_DENIED},
    {SQLITE_CANTOPEN, ERROR_CANTOPEN},
    {SQLITE_CORRUPT, ERROR_BADDB},
    {SQLITE_NOTADB, ERROR_BADDB},
    {SQLITE_FORMAT, ERROR_BADDB},
    {SQLITE_TOOBIG, ERROR_INVALID_PARAMETER},
    {SQLITE_IOERR, ERROR_REGISTRY_IO_FAILED},
};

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

DWORD Win32ErrorFromSqlite(int rc) {
  int primary = rc & 0xFF;
  for (const SqliteError& e : kSqliteErrors) {
    if (e.sqlite == primary) return e.win32;
  }
  return ERROR_REGISTRY_IO_FAILED;
}

std::int64_t FileTimeNow() {
  // 1601-01-01 to 1970-01-01 in 100 ns ticks.
  constexpr std::int64_t kEpochDifference = 116444736000000000;
  auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return kEpochDifference + std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100;
}

// A cached statement in use: binds, steps, reads columns, and resets itself
// when it goes out of scope so the connection's cache can hand it out again.
class Store::Statement {
 public:
  Statement(Store& store, const char* sql) { code_ = store.Prepare(sql, &stmt_); }
  ~Statement() {
    if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, std::int64_t value) { Check(stmt_ ? sqlite3_bind_int64(stmt_, index, value) : SQLITE_OK); }
  // The bytes must outlive the statement's use; an empty range binds an
  // empty blob, never NULL.
  void Bind(int index, std::span<const BYTE> bytes) {
    if (!stmt_) return;
    Check(bytes.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                        : sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC));
  }

  // Steps once: true with a row, false at the end or on failure (see status()).
  bool Step() {
    if (code_ != ERROR_SUCCESS) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) code_ = Win32ErrorFromSqlite(rc);
    return false;
  }
  // Runs a statement that returns no rows.
  DWORD Run() {
    while (Step()) {
    }
    return code_;
  }
  DWORD status() const { return code_; }

  std::int64_t Integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::span<const BYTE> Bytes(int column) const {
    // sqlite3_column_blob before sqlite3_column_bytes: the documented order.
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0) return {};
    return {static_cast<const BYTE*>(data), static_cast<std::size_t>(size)};
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK && code_ == ERROR_SUCCESS) code_ = Win32ErrorFromSqlite(rc);
  }
  sqlite3_stmt* stmt_ = nullptr;
  DWORD code_ = ERROR_SUCCESS;
};

// ---------------------------------------------------------------------------
// The thread's connections.

class StoreCache {
 public:
  DWORD Get(const std::filesystem::path& path, Store** out) {
    pid_t pid = ::getpid();
    struct stat st {};
    bool exists = ::lstat(path.c_str(), &st) == 0;

    // A forked child must not touch its parent's connections: closing one
    // could checkpoint and drop a WAL file the parent still uses.
    for (auto& store : stores_) {
      if (store->pid_ != pid) store->Abandon();
    }
    std::erase_if(stores_, [](const auto& store) { return store->db_ == nullptr; });

    auto same_file = [&](const std::unique_ptr<Store>& store) {
      return store->path_ == path && exists && store->device_ == st.st_dev && store->inode_ == st.st_ino;
    };
    if (auto it = std::find_if(stores_.begin(), stores_.end(), same_file); it != stores_.end()) {
      std::rotate(stores_.begin(), it, it + 1);
      *out = stores_.front().get();
      return ERROR_SUCCESS;
    }

    // The file at this path is not the one a cached connection has open.
    std::erase_if(stores_, [&](const auto& store) { return store->path_ == path; });
    std::unique_ptr<Store> store(new Store);
    if (DWORD code = store->Open(path); code != ERROR_SUCCESS) return code;
    stores_.insert(stores_.begin(), std::move(store));
    if (stores_.size() > kStoresPerThread) stores_.pop_back();
    *out = stores_.front().get();
    return ERROR_SUCCESS;
  }

 private:
  std::vector<std::unique_ptr<Store>> stores_;  // most recently used first
};

namespace {
thread_local StoreCache t_stores;
}  // namespace

DWORD Store::ForDatabase(const std::filesystem::path& path, Store** store) {
  *store = nullptr;
  return t_stores.Get(path, store);
}

// ---------------------------------------------------------------------------
// Opening and setting up a database.

Store::~Store() {
  if (!db_) return;
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

void Store::Abandon() {
  db_ = nullptr;
  statements_.clear();
}

DWORD Store::Open(const std::filesystem::path& path) {
  path_ = path;
  pid_ = ::getpid();
  // NOFOLLOW: a registry.db that is a symbolic link is refused rather than
  // followed to a file someone else chose.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return Win32ErrorFromSqlite(rc);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // synchronous=NORMAL keeps every commit atomic; a power cut may lose the
  // last commits, as Windows loses registry writes not yet flushed.
  if (DWORD code = EnterWalMode(); code != ERROR_SUCCESS) return code;
  if (DWORD code = Execute("PRAGMA synchronous=NORMAL"); code != ERROR_SUCCESS) return code;
  if (DWORD code = SetUpSchema(); code != ERROR_SUCCESS) return code;

  {
    Statement select(*this, kSelectInstance);
    if (!select.Step()) return select.status() != ERROR_SUCCESS ? select.status() : ERROR_BADDB;
    instance_ = select.Integer(0);
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return ERROR_CANTOPEN;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return ERROR_SUCCESS;
}

// WAL lets readers and one writer work at once across processes. Switching a
// new database to it needs the file to itself, and SQLite answers SQLITE_BUSY
// at once, without its busy handler, while another connection switches the
// same file: so the switch is retried for as long as a busy wait would last.
DWORD Store::EnterWalMode() {
  constexpr char kSetWal[] = "PRAGMA journal_mode=WAL";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  while (true) {
    Statement wal(*this, kSetWal);
    if (wal.Step()) {
      auto mode = wal.Bytes(0);
      return mode.size() == 3 && std::memcmp(mode.data(), "wal", 3) == 0 ? ERROR_SUCCESS : ERROR_CANTOPEN;
    }
    if (wal.status() != ERROR_BUSY) return wal.status() != ERROR_SUCCESS ? wal.status() : ERROR_CANTOPEN;
    if (std::chrono::steady_clock::now() > deadline) return ERROR_BUSY;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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

DWORD Store::Execute(const char* sql) {
  return Win32ErrorFromSqlite(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

DWORD Store::Prepare(const char* sql, sqlite3_stmt** stmt) {
  *stmt = nullptr;
  if (auto it = statements_.find(sql); it != statements_.end()) {
    *stmt = it->second;
    return ERROR_SUCCESS;
  }
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
    return Win32ErrorFromSqlite(rc);
  }
  statements_.emplace(sql, *stmt);
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Transactions.

DWORD Store::BeginRead() { return Execute("BEGIN DEFERRED"); }

DWORD Store::BeginWrite() { return Execute("BEGIN IMMEDIATE"); }

DWORD Store::Commit() {
  DWORD code = Execute("COMMIT");
  if (code != ERROR_SUCCESS) Rollback();
  return code;
}

void Store::Rollback() {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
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
  *key = sqlite3_last_insert_rowid(db_);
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
  return sqlite3_changes(db_) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace platform::internal::registry
