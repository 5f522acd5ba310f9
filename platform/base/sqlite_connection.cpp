#include "sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform::internal::sqlite {
namespace {

// SQLite's primary result codes and what a store reports for them. Disk
// failures and unknown codes are the store's own choice (io_error).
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
};

}  // namespace

DWORD Win32ErrorFromSqlite(int rc, DWORD io_error) {
  int primary = rc & 0xFF;
  for (const SqliteError& e : kSqliteErrors) {
    if (e.sqlite == primary) return e.win32;
  }
  return io_error;
}

// ---------------------------------------------------------------------------
// The connection.

Connection::~Connection() {
  if (!db_) return;
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

void Connection::Abandon() {
  db_ = nullptr;
  statements_.clear();
}

DWORD Connection::OpenFile(const std::filesystem::path& path, int busy_timeout_ms) {
  path_ = path;
  pid_ = ::getpid();
  // NOFOLLOW: a database that is a symbolic link is refused rather than
  // followed to a file someone else chose.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  // The machine's databases hold its settings and jobs: private whatever
  // the umask. The file is made (or kept) 0600 before SQLite opens it, and
  // SQLite gives its WAL and shared-memory files the database's mode.
  const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made < 0) return ERROR_CANTOPEN;
  struct stat made_stat {};
  if (::fstat(made, &made_stat) == 0 && made_stat.st_uid == ::geteuid() && (made_stat.st_mode & 0077) != 0) {
    ::fchmod(made, 0600);
  }
  ::close(made);
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return ErrorFrom(rc);
  }
  sqlite3_busy_timeout(db_, busy_timeout_ms);

  // synchronous=NORMAL keeps every commit atomic; a power cut may lose the
  // last commits, as Windows loses registry and spooler writes not yet flushed.
  if (DWORD code = EnterWalMode(busy_timeout_ms); code != ERROR_SUCCESS) return code;
  if (DWORD code = Execute("PRAGMA synchronous=NORMAL"); code != ERROR_SUCCESS) return code;

  // Switching to WAL wrote the file, so it exists now.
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
DWORD Connection::EnterWalMode(int busy_timeout_ms) {
  constexpr char kSetWal[] = "PRAGMA journal_mode=WAL";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_ms);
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

DWORD Connection::Execute(const char* sql) { return ErrorFrom(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

DWORD Connection::Prepare(const char* sql, sqlite3_stmt** stmt) {
  *stmt = nullptr;
  if (auto it = statements_.find(sql); it != statements_.end()) {
    *stmt = it->second;
    return ERROR_SUCCESS;
  }
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
    return ErrorFrom(rc);
  }
  statements_.emplace(sql, *stmt);
  return ERROR_SUCCESS;
}

DWORD Connection::BeginRead() { return Execute("BEGIN DEFERRED"); }

DWORD Connection::BeginWrite() { return Execute("BEGIN IMMEDIATE"); }

DWORD Connection::Commit() {
  DWORD code = Execute("COMMIT");
  if (code != ERROR_SUCCESS) Rollback();
  return code;
}

void Connection::Rollback() {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::int64_t Connection::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int Connection::Changes() const { return sqlite3_changes(db_); }

// ---------------------------------------------------------------------------
// Statements.

Statement::Statement(Connection& connection, const char* sql) : connection_(connection) {
  code_ = connection.Prepare(sql, &stmt_);
}

Statement::~Statement() {
  if (stmt_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
}

void Statement::Check(int rc) {
  if (rc != SQLITE_OK && code_ == ERROR_SUCCESS) code_ = connection_.ErrorFrom(rc);
}

void Statement::Bind(int index, std::int64_t value) {
  if (stmt_) Check(sqlite3_bind_int64(stmt_, index, value));
}

void Statement::Bind(int index, std::span<const BYTE> bytes) {
  if (!stmt_) return;
  Check(bytes.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                      : sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC));
}

void Statement::BindText(int index, std::u16string_view text) {
  if (!stmt_) return;
  Check(text.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                     : sqlite3_bind_blob64(stmt_, index, text.data(), text.size() * sizeof(char16_t),
                                           SQLITE_TRANSIENT));
}

bool Statement::Step() {
  if (code_ != ERROR_SUCCESS) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) code_ = connection_.ErrorFrom(rc);
  return false;
}

DWORD Statement::Run() {
  while (Step()) {
  }
  return code_;
}

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::span<const BYTE> Statement::Bytes(int column) const {
  // sqlite3_column_blob before sqlite3_column_bytes: the documented order.
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  if (!data || size <= 0) return {};
  return {static_cast<const BYTE*>(data), static_cast<std::size_t>(size)};
}

std::u16string Statement::Text(int column) const {
  auto bytes = Bytes(column);
  std::u16string text(bytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

}  // namespace platform::internal::sqlite
