// The spooler store: spooler.db, one SQLite database per machine root,
// shared by every process of the machine (sqlite_connection.h).
//
//   meta(name, value)            the machine's numbers (its account SIDs)
//   ports(id, name, fold, kind, host, port_number)
//   drivers(id, name, fold, environment, env_fold, version, files ...)
//   printers(id, server, name, fold, share, port, driver, comment, ...,
//            devmode, security)  fold: the folded full name (\\server\name
//                                for a connection), unique
//   printer_data(printer, key_fold, name, fold, type, data)
//   jobs(id, printer, document, user, machine, datatype, output_file,
//        status, size, pages, submitted, devmode, spool_file, reason)
//                                reason: why a failed job failed (a Win32
//                                code); a failed job is kept as the queue's
//                                history of it, without its spool file
//
// Ids come from AUTOINCREMENT and are never reused, so a handle to a deleted
// printer cannot land on a newer one and job ids count up from 1 per machine.
// Text is kept as UTF-16LE bytes, names also folded for matching. Callers
// wrap related calls in one Transaction (BeginWrite for any change).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "sqlite_connection.h"

namespace platform::internal::spooler {

using Transaction = sqlite::Transaction;
using Bytes = std::vector<BYTE>;

// How long a call waits for another process's write to finish.
inline constexpr int kBusyTimeoutMs = 30000;

enum class PortKind : std::int64_t { kLocal = 0, kTcp = 1 };

struct PortRow {
  std::int64_t id = 0;
  std::u16string name;
  PortKind kind = PortKind::kLocal;
  std::u16string host;  // TCP/IP ports: the host text as configured
  DWORD port_number = 0;
};

struct DriverRow {
  std::u16string name;
  std::u16string environment;
  DWORD version = 0;
  std::u16string driver_path;
  std::u16string data_file;
  std::u16string config_file;
  std::u16string help_file;
  std::u16string dependent_files;  // multi-sz: names each ending in a zero, plus a final zero
  std::u16string monitor;
  std::u16string default_datatype;
};

struct PrinterRow {
  std::int64_t id = 0;
  std::u16string server;  // empty for a local queue, else the server's name without backslashes
  std::u16string name;
  std::u16string share;
  std::u16string port;
  std::u16string driver;
  std::u16string comment;
  std::u16string location;
  std::u16string sep_file;
  std::u16string print_processor;
  std::u16string datatype;
  std::u16string parameters;
  DWORD attributes = 0;
  DWORD priority = 0;
  DWORD default_priority = 0;
  DWORD start_time = 0;
  DWORD until_time = 0;
  DWORD status = 0;
  Bytes devmode;   // the default DEVMODE, dmSize + dmDriverExtra bytes; may be empty
  Bytes security;  // the self-relative security descriptor
};

struct PrinterDataRow {
  std::u16string name;
  DWORD type = 0;
  Bytes data;
};

struct JobRow {
  DWORD id = 0;
  std::int64_t printer = 0;
  std::u16string document;
  std::u16string user;
  std::u16string machine;
  std::u16string datatype;
  std::u16string output_file;
  DWORD status = 0;
  std::uint64_t size = 0;
  DWORD pages = 0;
  std::int64_t submitted = 0;  // FILETIME ticks
  Bytes devmode;
  std::u16string spool_file;  // native path; empty once the job has failed
  DWORD reason = 0;            // JOB_STATUS_ERROR: the Win32 code it failed with
};

class Store : public sqlite::Connection {
 public:
  // This thread's store for the current machine root's spooler.db, opened
  // and set up on first use. Valid until the thread's next call.
  static DWORD ForCurrentMachine(Store** store);
  static DWORD OpenNew(const std::filesystem::path& path, std::unique_ptr<Store>* out);

  // The three numbers of this machine's account SIDs.
  const std::array<DWORD, 3>& machine_numbers() const { return machine_numbers_; }

  // ---- Ports. "FILE:" is made with the database. ----
  DWORD ListPorts(std::vector<PortRow>* ports);
  DWORD FindPort(std::u16string_view name, PortRow* port);  // ERROR_UNKNOWN_PORT
  DWORD InsertPort(const PortRow& port);                    // ERROR_ALREADY_EXISTS
  DWORD DeletePort(std::int64_t id);
  DWORD PortInUse(std::u16string_view name, bool* in_use);

  // ---- Drivers, by name and environment. ----
  DWORD UpsertDriver(const DriverRow& driver);
  DWORD FindDriver(std::u16string_view name, std::u16string_view environment,
                   DriverRow* driver);  // ERROR_UNKNOWN_PRINTER_DRIVER

  // ---- Printers. ----
  DWORD ListPrinters(std::vector<PrinterRow>* printers);
  DWORD FindPrinter(std::u16string_view full_name, PrinterRow* printer);  // ERROR_INVALID_PRINTER_NAME
  DWORD GetPrinter(std::int64_t id, PrinterRow* printer);                // ERROR_INVALID_HANDLE when gone
  DWORD InsertPrinter(const PrinterRow& printer, std::int64_t* id);      // ERROR_PRINTER_ALREADY_EXISTS
  // Writes the settable fields (not name, server, security, status).
  DWORD UpdatePrinter(const PrinterRow& printer);
  DWORD UpdatePrinterSecurity(std::int64_t id, std::span<const BYTE> security);
  // Deletes the printer with its data and its jobs' rows.
  DWORD DeletePrinter(std::int64_t id);

  // ---- Printer data, by printer, key and value name. ----
  DWORD ReadData(std::int64_t printer, std::u16string_view key, std::u16string_view name,
                 PrinterDataRow* row);  // ERROR_FILE_NOT_FOUND
  DWORD WriteData(std::int64_t printer, std::u16string_view key, std::u16string_view name, DWORD type,
                  std::span<const BYTE> data);
  DWORD DeleteData(std::int64_t printer, std::u16string_view key, std::u16string_view name);  // ERROR_FILE_NOT_FOUND

  // ---- Jobs. ----
  DWORD InsertJob(JobRow* job);  // sets job->id
  DWORD GetJob(DWORD id, JobRow* job);  // ERROR_INVALID_PARAMETER when there is none
  DWORD ListJobs(std::int64_t printer, std::vector<JobRow>* jobs);
  DWORD ListAllJobs(std::vector<JobRow>* jobs);  // of every printer
  DWORD CountJobs(std::int64_t printer, DWORD* count);
  DWORD SetJobSpoolFile(DWORD id, std::u16string_view path);
  DWORD SetJobProgress(DWORD id, std::uint64_t size, DWORD pages);
  DWORD SetJobStatus(DWORD id, DWORD status);
  // Keeps the job as failed: `status` with `reason`, its spool file dropped
  // from the row (the caller removes the file).
  DWORD SetJobFailed(DWORD id, DWORD status, DWORD reason);
  DWORD DeleteJob(DWORD id);

 private:
  Store() : sqlite::Connection(ERROR_WRITE_FAULT) {}
  DWORD SetUpSchema();
  DWORD ReadMachineNumbers();

  std::array<DWORD, 3> machine_numbers_{};
};

// The path of the current machine root's spooler.db.
std::filesystem::path SpoolerDatabasePath();

}  // namespace platform::internal::spooler
