// One SQLite database file under the machine root, as the layer's stores use
// it (registry.db, spooler.db): the connection, its cached statements, its
// transactions and the per-thread cache of open connections.
//
// Every database runs in WAL mode with a busy time-out, so several processes
// read and write it at once; every change is one transaction, so a crash
// leaves each row whole. A connection is owned by one thread. Connections are
// never carried across fork(): a child drops its parent's without closing
// them, because closing one could checkpoint and drop a WAL file the parent
// still uses.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::internal::sqlite {

// The Win32 code for a SQLite result code. `io_error` is what the store
// reports for a failed disk operation and for codes it does not know.
DWORD Win32ErrorFromSqlite(int rc, DWORD io_error);

class Connection {
 public:
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool is_open() const { return db_ != nullptr; }
  pid_t owner_pid() const { return pid_; }
  // True when `st` (an lstat of path()) describes the file this connection has open.
  bool IsFile(const struct stat& st) const { return st.st_dev == device_ && st.st_ino == inode_; }

  DWORD Execute(const char* sql);
  // A statement prepared once per connection and kept for its lifetime.
  DWORD Prepare(const char* sql, sqlite3_stmt** stmt);

  // Transactions. A read sees one snapshot; a write holds the database's
  // write lock from its start (BEGIN IMMEDIATE), so it never deadlocks with
  // another writer halfway through. A commit that fails rolls back.
  DWORD BeginRead();
  DWORD BeginWrite();
  DWORD Commit();
  void Rollback();

  std::int64_t LastInsertRowId() const;
  // Rows changed by the last statement.
  int Changes() const;
  DWORD ErrorFrom(int rc) const { return Win32ErrorFromSqlite(rc, io_error_); }

  // Forgets the connection without closing it (in a child after fork).
  void Abandon();

 protected:
  explicit Connection(DWORD io_error) : io_error_(io_error) {}
  // Opens `path` (never through a symbolic link), sets the busy time-out and
  // WAL mode, and records which file it opened. The owner sets up its schema
  // afterwards.
  DWORD OpenFile(const std::filesystem::path& path, int busy_timeout_ms);

 private:
  DWORD EnterWalMode(int busy_timeout_ms);

  std::filesystem::path path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  pid_t pid_ = 0;
  sqlite3* db_ = nullptr;
  DWORD io_error_;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// A cached statement in use: binds, steps, reads columns, and resets itself
// when it goes out of scope so the connection can hand it out again.
class Statement {
 public:
  Statement(Connection& connection, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, std::int64_t value);
  // The bytes must outlive the statement's use; an empty range binds an
  // empty blob, never NULL.
  void Bind(int index, std::span<const BYTE> bytes);
  // Wide text, kept as its UTF-16LE bytes (so every code unit survives); the
  // statement keeps its own copy.
  void BindText(int index, std::u16string_view text);

  // Steps once: true with a row, false at the end or on failure (see status()).
  bool Step();
  // Runs a statement that returns no rows.
  DWORD Run();
  DWORD status() const { return code_; }
  // The status after a Step that found no row: `missing` when the statement
  // simply had none, else the failure.
  DWORD NoRow(DWORD missing) const { return code_ != ERROR_SUCCESS ? code_ : missing; }

  std::int64_t Integer(int column) const;
  std::span<const BYTE> Bytes(int column) const;
  std::vector<BYTE> Blob(int column) const {
    auto bytes = Bytes(column);
    return {bytes.begin(), bytes.end()};
  }
  // Text bound with BindText; an odd trailing byte is dropped.
  std::u16string Text(int column) const;

 private:
  void Check(int rc);
  Connection& connection_;
  sqlite3_stmt* stmt_ = nullptr;
  DWORD code_ = ERROR_SUCCESS;
};

// Rolls back on scope exit unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) {}
  ~Transaction() {
    if (open_) connection_.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  DWORD BeginRead() { return Started(connection_.BeginRead()); }
  DWORD BeginWrite() { return Started(connection_.BeginWrite()); }
  DWORD Commit() {
    open_ = false;
    return connection_.Commit();
  }

 private:
  DWORD Started(DWORD code) {
    open_ = code == ERROR_SUCCESS;
    return code;
  }
  Connection& connection_;
  bool open_ = false;
};

// One thread's open connections of kind T, most recently used first. T
// derives from Connection and has
//   static DWORD OpenNew(const std::filesystem::path& path, std::unique_ptr<T>* out);
// Get hands out the connection for the database at `path`, and opens a new
// one when the file at that path is no longer the one a cached connection
// opened (a new machine root, a removed and recreated database). The pointer
// stays valid until the thread's next Get.
template <typename T, std::size_t kPerThread>
class ThreadConnections {
 public:
  DWORD Get(const std::filesystem::path& path, T** out) {
    *out = nullptr;
    pid_t pid = ::getpid();
    struct stat st {};
    bool exists = ::lstat(path.c_str(), &st) == 0;

    for (auto& connection : connections_) {
      if (connection->owner_pid() != pid) connection->Abandon();
    }
    std::erase_if(connections_, [](const auto& connection) { return !connection->is_open(); });

    auto same_file = [&](const std::unique_ptr<T>& connection) {
      return connection->path() == path && exists && connection->IsFile(st);
    };
    if (auto it = std::find_if(connections_.begin(), connections_.end(), same_file); it != connections_.end()) {
      std::rotate(connections_.begin(), it, it + 1);
      *out = connections_.front().get();
      return ERROR_SUCCESS;
    }

    std::erase_if(connections_, [&](const auto& connection) { return connection->path() == path; });
    std::unique_ptr<T> connection;
    if (DWORD code = T::OpenNew(path, &connection); code != ERROR_SUCCESS) return code;
    connections_.insert(connections_.begin(), std::move(connection));
    if (connections_.size() > kPerThread) connections_.pop_back();
    *out = connections_.front().get();
    return ERROR_SUCCESS;
  }

 private:
  std::vector<std::unique_ptr<T>> connections_;
};

}  // namespace platform::internal::sqlite
