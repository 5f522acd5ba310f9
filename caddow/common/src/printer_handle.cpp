#include "driver_common/printer_handle.h"

#include <utility>

#include "platform/base/last_error.h"

namespace driver_common {

ScopedPrinter::ScopedPrinter(LPCWSTR printer_name, ACCESS_MASK access) {
  if (printer_name == nullptr) return;
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = access;
  HANDLE handle = nullptr;
  if (OpenPrinterW(const_cast<LPWSTR>(printer_name), &handle, access == 0 ? nullptr : &defaults)) handle_ = handle;
}

ScopedPrinter::~ScopedPrinter() {
  if (handle_ != nullptr) ClosePrinter(handle_);
}

ScopedPrinter::ScopedPrinter(ScopedPrinter&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

ScopedPrinter& ScopedPrinter::operator=(ScopedPrinter&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ClosePrinter(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

std::optional<PrinterInfo2> ReadPrinterInfo2(HANDLE printer) {
  if (printer == nullptr) return std::nullopt;
  return platform::ReadSpoolerRecord<PRINTER_INFO_2W>(
      [&](LPBYTE buffer, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, buffer, size, needed); });
}

}  // namespace driver_common
