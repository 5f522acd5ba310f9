// Spooler handles: what OpenPrinterW and AddPrinterW hand out.
//
// A spooler handle is not a kernel handle (CloseHandle does not take it): it
// lives in a table of its own, keyed by a value that is never reused while
// the process runs, so a stale or foreign handle is answered with
// ERROR_INVALID_HANDLE instead of being dereferenced.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/base/unique_fd.h"
#include "spooler_names.h"

namespace platform::internal::spooler {

// The job a handle is writing, between StartDocPrinterW and EndDocPrinter.
struct OpenJob {
  DWORD id = 0;
  UniqueFd spool;  // the spool file, open for reading and appending
  std::u16string spool_path;
  std::uint64_t size = 0;
  DWORD pages = 0;
};

struct PrinterHandle {
  NameKind kind = NameKind::kServer;
  std::int64_t printer_id = 0;  // kPrinter
  std::u16string target;        // kXcvPort: the port; kXcvMonitor: the monitor
  ACCESS_MASK granted = 0;
  std::vector<BYTE> devmode;  // pDefault->pDevMode, copied whole; empty for none
  std::u16string datatype;    // pDefault->pDatatype

  // One call at a time works on the handle's job.
  std::mutex lock;
  std::optional<OpenJob> job;
};

HANDLE InsertPrinterHandle(std::shared_ptr<PrinterHandle> handle);
// The handle's object, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<PrinterHandle> LookupPrinterHandle(HANDLE handle);
// Takes the handle out of the table; null with ERROR_INVALID_HANDLE.
std::shared_ptr<PrinterHandle> RemovePrinterHandle(HANDLE handle);

// A printer handle (kind kPrinter), or null with ERROR_INVALID_HANDLE.
std::shared_ptr<PrinterHandle> LookupQueueHandle(HANDLE handle);

}  // namespace platform::internal::spooler
