// Opening and closing spooler handles: OpenPrinterW and ClosePrinter.
#include <string>

#include "errno_map.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_devmode.h"
#include "spooler_handles.h"
#include "spooler_jobs.h"
#include "spooler_names.h"
#include "spooler_security.h"

namespace platform::internal::spooler {
namespace {

// The monitors an ",XcvMonitor" name may name.
constexpr std::u16string_view kMonitorNames[] = {kTcpMonitorName, kTcpPortDescription, kLocalMonitorName};

bool IsKnownMonitor(std::u16string_view name) {
  for (std::u16string_view monitor : kMonitorNames) {
    if (EqualsIgnoreCase(name, monitor)) return true;
  }
  return false;
}

// Finds what the name names and checks the access asked for; fills the
// handle's kind, target and granted rights.
DWORD OpenTarget(const ParsedName& name, ACCESS_MASK desired, PrinterHandle* handle) {
  handle->kind = name.kind;
  DWORD error = ERROR_SUCCESS;
  switch (name.kind) {
    case NameKind::kPrinter: {
      PrinterRow row;
      DWORD code = WithStore(Access::kRead, [&](Store& store) { return store.FindPrinter(name.target, &row); });
      if (code != ERROR_SUCCESS) return code;
      auto granted = CheckPrinterAccess(row.security, desired != 0 ? desired : PRINTER_ACCESS_USE, &error);
      if (!granted) return error;
      handle->printer_id = row.id;
      handle->granted = *granted;
      return ERROR_SUCCESS;
    }
    case NameKind::kXcvPort: {
      PortRow port;
      DWORD code = WithStore(Access::kRead, [&](Store& store) { return store.FindPort(name.target, &port); });
      if (code == ERROR_UNKNOWN_PORT) return ERROR_INVALID_PRINTER_NAME;
      if (code != ERROR_SUCCESS) return code;
      handle->target = port.name;
      break;
    }
    case NameKind::kXcvMonitor:
      if (!IsKnownMonitor(name.target)) return ERROR_INVALID_PRINTER_NAME;
      handle->target = name.target;
      break;
    case NameKind::kServer: break;
  }
  // The server and its monitors answer to the server's descriptor.
  auto granted = CheckServerAccess(desired != 0 ? desired : SERVER_ACCESS_ENUMERATE, &error);
  if (!granted) return error;
  handle->granted = *granted;
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace platform::internal::spooler

using platform::internal::GuardExport;
using namespace platform::internal::spooler;

extern "C" {

BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault) {
  if (!phPrinter) return FailWith(ERROR_INVALID_PARAMETER);
  *phPrinter = nullptr;
  return GuardExport(FALSE, [&]() -> BOOL {
    auto name = ParsePrinterName(platform::WideView(pPrinterName));
    if (!name) return FailWith(ERROR_INVALID_PRINTER_NAME);
    auto handle = std::make_shared<PrinterHandle>();
    ACCESS_MASK desired = pDefault ? pDefault->DesiredAccess : 0;
    if (pDefault) {
      auto devmode = CopyDevMode(pDefault->pDevMode);
      if (!devmode) return FailWith(ERROR_INVALID_PARAMETER);
      handle->devmode = std::move(*devmode);
      handle->datatype = platform::WideView(pDefault->pDatatype);
    }
    if (DWORD code = OpenTarget(*name, desired, handle.get()); code != ERROR_SUCCESS) return FailWith(code);
    *phPrinter = InsertPrinterHandle(std::move(handle));
    return TRUE;
  });
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  return GuardExport(FALSE, [&]() -> BOOL {
    auto handle = RemovePrinterHandle(hPrinter);
    if (!handle) return FALSE;
    std::lock_guard guard(handle->lock);
    if (handle->job) AbandonJob(*handle);
    return TRUE;
  });
}

}  // extern "C"
