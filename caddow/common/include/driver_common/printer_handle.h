// The spooler objects the plug-ins read: an open printer that closes itself,
// and the queue's PRINTER_INFO_2 read with the spooler's two-call protocol.
#pragma once

#include <optional>

#include "platform/base/types.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"

namespace driver_common {

class ScopedPrinter {
 public:
  ScopedPrinter() = default;
  // Opens `printer_name` asking for `access` (0: the spooler's default).
  ScopedPrinter(LPCWSTR printer_name, ACCESS_MASK access);
  ~ScopedPrinter();
  ScopedPrinter(ScopedPrinter&& other) noexcept;
  ScopedPrinter& operator=(ScopedPrinter&& other) noexcept;

  bool is_open() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// PRINTER_INFO_2 of an open printer, with its strings and DEVMODE in one
// buffer that it owns; nullopt when it cannot be read.
using PrinterInfo2 = platform::SpoolerRecord<PRINTER_INFO_2W>;
std::optional<PrinterInfo2> ReadPrinterInfo2(HANDLE printer);

}  // namespace driver_common
