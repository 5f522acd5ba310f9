// Printers: AddPrinterW, DeletePrinter, EnumPrintersW, GetPrinterW,
// SetPrinterW.
#include <unistd.h>

#include <string>
#include <vector>

#include "errno_map.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_devmode.h"
#include "spooler_handles.h"
#include "spooler_names.h"
#include "spooler_packing.h"
#include "spooler_printer_events.h"
#include "spooler_printer_records.h"
#include "spooler_security.h"
#include "spooler_store.h"

namespace platform::internal::spooler {
namespace {

constexpr char16_t kDefaultPrintProcessor[] = u"winprint";
constexpr char16_t kDefaultDatatype[] = u"RAW";

// A local queue is LOCAL and never NETWORK; a connection the other way round.
DWORD NormalAttributes(DWORD attributes, bool connection) {
  attributes &= ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK);
  return attributes | (connection ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL);
}

// The fields AddPrinterW and SetPrinterW both take from PRINTER_INFO_2W.
DWORD ReadSettableFields(const PRINTER_INFO_2W& info, PrinterRow* row) {
  row->share = WideView(info.pShareName);
  row->port = WideView(info.pPortName);
  row->driver = WideView(info.pDriverName);
  row->comment = WideView(info.pComment);
  row->location = WideView(info.pLocation);
  row->sep_file = WideView(info.pSepFile);
  row->print_processor = WideView(info.pPrintProcessor);
  row->datatype = WideView(info.pDatatype);
  row->parameters = WideView(info.pParameters);
  if (row->print_processor.empty()) row->print_processor = kDefaultPrintProcessor;
  if (row->datatype.empty()) row->datatype = kDefaultDatatype;
  row->attributes = NormalAttributes(info.Attributes, !row->server.empty());
  row->priority = info.Priority;
  row->default_priority = info.DefaultPriority;
  row->start_time = info.StartTime;
  row->until_time = info.UntilTime;
  if (info.pDevMode) {
    auto devmode = CopyDevMode(info.pDevMode);
    if (!devmode) return ERROR_INVALID_PARAMETER;
    row->devmode = std::move(*devmode);
  }
  if (row->port.empty()) return ERROR_UNKNOWN_PORT;
  if (row->driver.empty()) return ERROR_UNKNOWN_PRINTER_DRIVER;
  return ERROR_SUCCESS;
}

// The port must be one of this machine's, unless the queue is another
// server's (whose ports are not known here); the driver must be installed.
DWORD CheckPortAndDriver(Store& store, const PrinterRow& row, DriverRow* driver) {
  if (row.server.empty()) {
    PortRow port;
    if (DWORD code = store.FindPort(row.port, &port); code != ERROR_SUCCESS) return code;
  }
  return store.FindDriver(row.driver, kDriverEnvironment, driver);
}

// The queue's server and name from PRINTER_INFO_2W: pServerName (with or
// without backslashes), or a pPrinterName of the form \\server\name. This
// computer's name makes a local queue.
DWORD ReadQueueName(const PRINTER_INFO_2W& info, PrinterRow* row) {
  std::u16string_view server = WideView(info.pServerName);
  std::u16string_view name = WideView(info.pPrinterName);
  if (name.starts_with(u"\\\\")) {
    std::u16string_view rest = name.substr(2);
    std::size_t slash = rest.find(u'\\');
    if (slash == std::u16string_view::npos) return ERROR_INVALID_PRINTER_NAME;
    std::u16string_view named_server = rest.substr(0, slash);
    std::u16string_view bare_server = server;
    while (bare_server.starts_with(u'\\')) bare_server.remove_prefix(1);
    if (!bare_server.empty() && FoldName(bare_server) != FoldName(named_server)) return ERROR_INVALID_PRINTER_NAME;
    server = named_server;
    name = rest.substr(slash + 1);
  }
  while (server.starts_with(u'\\')) server.remove_prefix(1);
  if (server.find(u'\\') != std::u16string_view::npos) return ERROR_INVALID_NAME;
  if (!server.empty() && platform::IsThisComputer(server)) server = {};
  if (!IsValidQueueName(name)) return ERROR_INVALID_PRINTER_NAME;
  row->server = server;
  row->name = name;
  return ERROR_SUCCESS;
}

bool IsLocalServerName(std::u16string_view name) { return name.empty() || platform::IsThisComputer(name); }

struct AddedPrinter {
  std::int64_t id = 0;
  std::u16string full_name;
  std::u16string config_file;
  bool connection = false;
};

DWORD AddPrinter(const PRINTER_INFO_2W& info, AddedPrinter* added) {
  if (DWORD code = CheckServerAdministrator(); code != ERROR_SUCCESS) return code;
  PrinterRow row;
  if (DWORD code = ReadQueueName(info, &row); code != ERROR_SUCCESS) return code;
  if (DWORD code = ReadSettableFields(info, &row); code != ERROR_SUCCESS) return code;
  row.security = DefaultPrinterSecurity();

  DriverRow driver;
  DWORD code = WithStore(Access::kWrite, [&](Store& store) {
    if (DWORD checked = CheckPortAndDriver(store, row, &driver); checked != ERROR_SUCCESS) return checked;
    return store.InsertPrinter(row, &added->id);
  });
  if (code != ERROR_SUCCESS) return code;
  added->full_name = FullPrinterName(row.server, row.name);
  added->config_file = driver.config_file;
  added->connection = !row.server.empty();
  return ERROR_SUCCESS;
}

// Deletes the printer and its jobs' spool files; the event comes first,
// while the driver can still read the printer.
DWORD DeleteQueue(const PrinterHandle& handle) {
  PrinterRow row;
  DriverRow driver;
  DWORD code = WithStore(Access::kRead, [&](Store& store) {
    if (DWORD found = store.GetPrinter(handle.printer_id, &row); found != ERROR_SUCCESS) return found;
    if (store.FindDriver(row.driver, kDriverEnvironment, &driver) != ERROR_SUCCESS) driver = {};
    return DWORD{ERROR_SUCCESS};
  });
  if (code != ERROR_SUCCESS) return code;
  FirePrinterEvent(driver.config_file, FullPrinterName(row.server, row.name),
                   row.server.empty() ? PRINTER_EVENT_DELETE : PRINTER_EVENT_DELETE_CONNECTION);

  std::vector<JobRow> jobs;
  code = WithStore(Access::kWrite, [&](Store& store) {
    if (DWORD listed = store.ListJobs(handle.printer_id, &jobs); listed != ERROR_SUCCESS) return listed;
    return store.DeletePrinter(handle.printer_id);
  });
  if (code != ERROR_SUCCESS) return code;
  for (const JobRow& job : jobs) {
    if (!job.spool_file.empty()) ::unlink(ToPath(job.spool_file).c_str());
  }
  return ERROR_SUCCESS;
}

// The printers EnumPrintersW lists, each with its job count and whether the
// caller may read its security descriptor.
struct ListedPrinter {
  PrinterRow row;
  DWORD jobs = 0;
  bool with_security = false;
};

bool MayReadSecurity(const PrinterRow& row) {
  DWORD error = ERROR_SUCCESS;
  return CheckPrinterAccess(row.security, READ_CONTROL, &error).has_value();
}

DWORD ListPrinters(DWORD flags, std::vector<ListedPrinter>* listed) {
  return WithStore(Access::kRead, [&](Store& store) {
    std::vector<PrinterRow> rows;
    if (DWORD code = store.ListPrinters(&rows); code != ERROR_SUCCESS) return code;
    for (PrinterRow& row : rows) {
      bool connection = !row.server.empty();
      if (!(flags & (connection ? PRINTER_ENUM_CONNECTIONS : PRINTER_ENUM_LOCAL))) continue;
      ListedPrinter& entry = listed->emplace_back();
      if (DWORD code = store.CountJobs(row.id, &entry.jobs); code != ERROR_SUCCESS) return code;
      entry.with_security = MayReadSecurity(row);
      entry.row = std::move(row);
    }
    return DWORD{ERROR_SUCCESS};
  });
}

bool MayUse(const PrinterHandle& handle) {
  return (handle.granted & (PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER)) != 0;
}

}  // namespace
}  // namespace platform::internal::spooler

using platform::internal::GuardExport;
using namespace platform::internal::spooler;

extern "C" {

HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  return GuardExport(HANDLE{nullptr}, [&]() -> HANDLE {
    DWORD code = ERROR_SUCCESS;
    if (!IsLocalServerName(platform::WideView(pName))) {
      code = ERROR_INVALID_NAME;
    } else if (Level != 2) {
      code = ERROR_INVALID_LEVEL;
    } else if (!pPrinter) {
      code = ERROR_INVALID_PARAMETER;
    }
    AddedPrinter added;
    if (code == ERROR_SUCCESS) code = AddPrinter(*reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter), &added);
    if (code != ERROR_SUCCESS) {
      SetLastError(code);
      return nullptr;
    }
    FirePrinterEvent(added.config_file, added.full_name,
                     added.connection ? PRINTER_EVENT_ADD_CONNECTION : PRINTER_EVENT_INITIALIZE);
    auto handle = std::make_shared<PrinterHandle>();
    handle->kind = NameKind::kPrinter;
    handle->printer_id = added.id;
    handle->granted = PRINTER_ALL_ACCESS;
    return InsertPrinterHandle(std::move(handle));
  });
}

BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  return GuardExport(FALSE, [&]() -> BOOL {
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return FALSE;
    if (!(handle->granted & (DELETE | PRINTER_ACCESS_ADMINISTER))) return FailWith(ERROR_ACCESS_DENIED);
    return ResultOf(DeleteQueue(*handle));
  });
}

BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return FailWith(ERROR_INVALID_PARAMETER);
  return GuardExport(FALSE, [&]() -> BOOL {
    *pcReturned = 0;
    std::size_t record_size = PrinterInfoSize(Level);
    if (record_size == 0) return FailWith(ERROR_INVALID_LEVEL);
    if ((Flags & PRINTER_ENUM_NAME) && !IsLocalServerName(platform::WideView(Name))) {
      return FailWith(ERROR_INVALID_NAME);
    }
    std::vector<ListedPrinter> printers;
    if (DWORD code = ListPrinters(Flags, &printers); code != ERROR_SUCCESS) return FailWith(code);
    BOOL packed = PackRecords(printers.size(), record_size, pPrinterEnum, cbBuf, pcbNeeded, [&](RecordPacker& packer) {
      for (std::size_t i = 0; i < printers.size(); ++i) {
        PackPrinterInfo(packer, Level, i, {&printers[i].row, printers[i].jobs, printers[i].with_security});
      }
    });
    if (packed) *pcReturned = static_cast<DWORD>(printers.size());
    return packed;
  });
}

BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return FailWith(ERROR_INVALID_PARAMETER);
  return GuardExport(FALSE, [&]() -> BOOL {
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return FALSE;
    std::size_t record_size = PrinterInfoSize(Level);
    if (record_size == 0) return FailWith(ERROR_INVALID_LEVEL);
    if (!MayUse(*handle)) return FailWith(ERROR_ACCESS_DENIED);
    PrinterRow row;
    DWORD jobs = 0;
    DWORD code = WithStore(Access::kRead, [&](Store& store) {
      if (DWORD found = store.GetPrinter(handle->printer_id, &row); found != ERROR_SUCCESS) return found;
      return store.CountJobs(row.id, &jobs);
    });
    if (code != ERROR_SUCCESS) return FailWith(code);
    PrinterView view{&row, jobs, (handle->granted & READ_CONTROL) != 0};
    return PackRecords(1, record_size, pPrinter, cbBuf, pcbNeeded,
                       [&](RecordPacker& packer) { PackPrinterInfo(packer, Level, 0, view); });
  });
}

BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  return GuardExport(FALSE, [&]() -> BOOL {
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 2) return FailWith(ERROR_INVALID_LEVEL);
    if (Command != 0) return FailWith(ERROR_INVALID_PRINTER_COMMAND);
    if (!pPrinter) return FailWith(ERROR_INVALID_PARAMETER);
    if (!(handle->granted & PRINTER_ACCESS_ADMINISTER)) return FailWith(ERROR_ACCESS_DENIED);
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    return ResultOf(WithStore(Access::kWrite, [&](Store& store) {
      PrinterRow row;
      if (DWORD found = store.GetPrinter(handle->printer_id, &row); found != ERROR_SUCCESS) return found;
      if (DWORD code = ReadSettableFields(info, &row); code != ERROR_SUCCESS) return code;
      DriverRow driver;
      if (DWORD code = CheckPortAndDriver(store, row, &driver); code != ERROR_SUCCESS) return code;
      return store.UpdatePrinter(row);
    }));
  });
}

}  // extern "C"
