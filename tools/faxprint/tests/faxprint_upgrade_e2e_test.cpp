// A machine root whose spooler.db is of the first version (written here with
// sqlite3 as that version wrote it: no reason column, failed jobs kept with
// their whole spool file), opened by the platform's spooler: the database
// is brought to the current version with nothing lost, its history of a
// failed job is kept without the spool file the first version left, the job
// whose writer died goes, and a job then prints on that root.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"
#include "queue_jobs.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

namespace fs = std::filesystem;

// The first version's tables, as its spooler made them.
constexpr char kFirstVersionSchema[] =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE ports("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB NOT NULL, fold BLOB NOT NULL UNIQUE,"
    "  kind INTEGER NOT NULL, host BLOB NOT NULL, port_number INTEGER NOT NULL);"
    "CREATE TABLE drivers("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB NOT NULL, fold BLOB NOT NULL,"
    "  environment BLOB NOT NULL, env_fold BLOB NOT NULL, version INTEGER NOT NULL,"
    "  driver_path BLOB NOT NULL, data_file BLOB NOT NULL, config_file BLOB NOT NULL,"
    "  help_file BLOB NOT NULL, dependent_files BLOB NOT NULL, monitor BLOB NOT NULL,"
    "  default_datatype BLOB NOT NULL, UNIQUE(fold, env_fold));"
    "CREATE TABLE printers("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, server BLOB NOT NULL, name BLOB NOT NULL,"
    "  fold BLOB NOT NULL UNIQUE, share BLOB NOT NULL, port BLOB NOT NULL, driver BLOB NOT NULL,"
    "  comment BLOB NOT NULL, location BLOB NOT NULL, sep_file BLOB NOT NULL,"
    "  print_processor BLOB NOT NULL, datatype BLOB NOT NULL, parameters BLOB NOT NULL,"
    "  attributes INTEGER NOT NULL, priority INTEGER NOT NULL, default_priority INTEGER NOT NULL,"
    "  start_time INTEGER NOT NULL, until_time INTEGER NOT NULL, status INTEGER NOT NULL,"
    "  devmode BLOB NOT NULL, security BLOB NOT NULL);"
    "CREATE TABLE printer_data("
    "  id INTEGER PRIMARY KEY, printer INTEGER NOT NULL, key_fold BLOB NOT NULL, name BLOB NOT NULL,"
    "  fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(printer, key_fold, fold));"
    "CREATE TABLE jobs("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, printer INTEGER NOT NULL, document BLOB NOT NULL,"
    "  user BLOB NOT NULL, machine BLOB NOT NULL, datatype BLOB NOT NULL, output_file BLOB NOT NULL,"
    "  status INTEGER NOT NULL, size INTEGER NOT NULL, pages INTEGER NOT NULL, submitted INTEGER NOT NULL,"
    "  devmode BLOB NOT NULL, spool_file BLOB NOT NULL);"
    "CREATE INDEX jobs_of_printer ON jobs(printer, id);";

// The tables whose rows the upgrade keeps as they are.
constexpr const char* kKeptTables[] = {"meta", "ports", "drivers", "printers", "printer_data"};

// A sqlite3 connection of the test's own, closed at the end of its scope.
class Database {
 public:
  explicit Database(const fs::path& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Run(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message ? message : "");
    }
    sqlite3_free(message);
  }

  // Every row of a query, each column as its bytes (integers as text).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      auto& row = rows.emplace_back();
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        row.emplace_back(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      }
    }
    sqlite3_finalize(statement);
    return rows;
  }

  // Inserts a job row of the first version; texts are stored as the spooler
  // stores them, UTF-16LE bytes.
  void InsertJob(int id, std::int64_t printer, const std::u16string& document, DWORD status, std::int64_t size,
                 int pages, std::int64_t submitted, const std::u16string& spool_file) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_,
                                 "INSERT INTO jobs(id, printer, document, user, machine, datatype, output_file,"
                                 " status, size, pages, submitted, devmode, spool_file)"
                                 " VALUES(?1, ?2, ?3, ?4, ?5, ?6, zeroblob(0), ?7, ?8, ?9, ?10, zeroblob(0), ?11)",
                                 -1, &statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db_);
    auto text = [&](int index, const std::u16string& value) {
      sqlite3_bind_blob(statement, index, value.data(), static_cast<int>(value.size() * 2), SQLITE_TRANSIENT);
    };
    sqlite3_bind_int(statement, 1, id);
    sqlite3_bind_int64(statement, 2, printer);
    text(3, document);
    text(4, u"alice");
    text(5, u"\\\\OLDPC");
    text(6, u"RAW");
    sqlite3_bind_int64(statement, 7, status);
    sqlite3_bind_int64(statement, 8, size);
    sqlite3_bind_int(statement, 9, pages);
    sqlite3_bind_int64(statement, 10, submitted);
    text(11, spool_file);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
  }

 private:
  sqlite3* db_ = nullptr;
};

// 2026-03-04 05:06:07 UTC in FILETIME ticks, the spooler's submitted time.
constexpr std::int64_t kSubmitted = (1772600767LL + 11644473600LL) * 10000000LL;

TEST(FaxprintUpgradeEndToEnd, AFirstVersionSpoolerDatabaseKeepsItsJobsAndTakesNewOnes) {
  platform::testing::TempMachineRoot root;
  // A root with the driver, the queue and its port, made as faxprint makes it.
  const auto first = platform::testing::RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
  ASSERT_EQ(first.exit_code, 0) << first.errors;

  // Its database rewritten as the first version had it, with that
  // version's jobs: a failed delivery kept whole, and a job whose writer died
  // while it spooled.
  const fs::path database = root.path() / "spooler.db";
  const fs::path old_database = root.path() / "spooler-first.db";
  const fs::path failed_file = root.path() / "spool" / "00007.SPL";
  const fs::path cut_file = root.path() / "spool" / "00008.SPL";
  std::map<std::string, std::vector<std::vector<std::string>>> kept;
  {
    Database old(old_database);
    old.Run(kFirstVersionSchema);
    old.Run("ATTACH DATABASE '" + database.string() + "' AS current");
    for (const char* table : kKeptTables) {
      old.Run(std::string("INSERT INTO main.") + table + " SELECT * FROM current." + table);
      kept[table] = old.Rows(std::string("SELECT * FROM main.") + table + " ORDER BY rowid");
      ASSERT_FALSE(kept[table].empty()) << table;
    }
    const auto printer = old.Rows("SELECT id FROM main.printers");
    ASSERT_EQ(printer.size(), 1u);
    old.Run("DETACH DATABASE current");
    const std::int64_t printer_id = std::stoll(printer[0][0]);
    std::u16string failed_path(failed_file.u16string()), cut_path(cut_file.u16string());
    old.InsertJob(7, printer_id, u"report.pdf", JOB_STATUS_ERROR, 4096, 2, kSubmitted, failed_path);
    old.InsertJob(8, printer_id, u"cut.txt", JOB_STATUS_SPOOLING, 100, 0, kSubmitted, cut_path);
    old.Run("PRAGMA user_version = 1");
  }
  for (const fs::path& file : {failed_file, cut_file}) std::ofstream(file, std::ios::binary) << std::string(100, 'x');
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database.string() + suffix);
  fs::rename(old_database, database);

  // Opened by the platform's spooler (the first open in this process).
  const std::vector<testing::QueueJob> jobs = testing::ReadQueueJobs(u"Norvane Fax");
  ASSERT_EQ(jobs.size(), 1u) << "the failed job's history is kept; the cut-off spooling job goes";
  EXPECT_EQ(jobs[0].id, 7u);
  EXPECT_EQ(jobs[0].document, u"report.pdf");
  EXPECT_EQ(jobs[0].user, u"alice");
  EXPECT_EQ(jobs[0].machine, u"\\\\OLDPC");
  EXPECT_EQ(jobs[0].status, JOB_STATUS_ERROR);
  EXPECT_EQ(jobs[0].size, 4096u);
  EXPECT_EQ(jobs[0].pages, 2u);
  EXPECT_EQ(jobs[0].status_text, std::nullopt) << "the first version kept no reason";
  EXPECT_EQ(jobs[0].submitted.wYear, 2026);
  EXPECT_EQ(jobs[0].submitted.wMonth, 3);
  EXPECT_EQ(jobs[0].submitted.wDay, 4);
  EXPECT_EQ(jobs[0].submitted.wHour, 5);
  EXPECT_EQ(jobs[0].submitted.wMinute, 6);
  EXPECT_EQ(jobs[0].submitted.wSecond, 7);
  EXPECT_FALSE(fs::exists(failed_file)) << "a failed job is history without its spool file";
  EXPECT_FALSE(fs::exists(cut_file));
  {
    Database upgraded(database);
    EXPECT_EQ(upgraded.Rows("PRAGMA user_version"), (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_EQ(upgraded.Rows("SELECT id, reason, length(spool_file) FROM jobs"),
              (std::vector<std::vector<std::string>>{{"7", "0", "0"}}));
    for (const char* table : kKeptTables) {
      SCOPED_TRACE(table);
      EXPECT_EQ(upgraded.Rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid"), kept[table]);
    }
  }

  // A job prints on the upgraded root, beside the history.
  const auto next = platform::testing::RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
  ASSERT_EQ(next.exit_code, 0) << next.errors;
  EXPECT_NE(next.output.find("3 pages printed"), std::string::npos) << next.output;
  const std::vector<testing::QueueJob> after = testing::ReadQueueJobs(u"Norvane Fax");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, 7u);
}

}  // namespace
}  // namespace faxprint
