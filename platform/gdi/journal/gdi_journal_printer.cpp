// Printer handles and the printer facts the journal's two sides read.
#include "gdi_journal_printer.h"

#include <utility>

#include "gdi_journal_format.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace platform::gdi::internal {
namespace {

// The two-call protocol into a buffer of its own; nullopt with the error.
template <typename Call>
std::optional<std::vector<BYTE>> Query(Call&& call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed)) return std::vector<BYTE>();
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!call(buffer.data(), needed, &needed)) return std::nullopt;
  return buffer;
}

}  // namespace

std::optional<PrinterHandle> PrinterHandle::Open(std::u16string_view name, std::span<const BYTE> devmode) {
  std::u16string copy(name);
  std::vector<BYTE> devmode_copy(devmode.begin(), devmode.end());
  PRINTER_DEFAULTSW defaults{nullptr,
                             devmode_copy.empty() ? nullptr : reinterpret_cast<LPDEVMODEW>(devmode_copy.data()),
                             PRINTER_ACCESS_USE};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(copy.data(), &handle, &defaults)) return std::nullopt;
  return PrinterHandle(handle);
}

PrinterHandle::PrinterHandle(PrinterHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

PrinterHandle& PrinterHandle::operator=(PrinterHandle&& other) noexcept {
  if (this != &other) {
    if (handle_) ClosePrinter(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

PrinterHandle::~PrinterHandle() {
  if (handle_) ClosePrinter(handle_);
}

std::optional<std::u16string> PrinterHandle::DriverPath() const {
  auto info = Query([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(handle_, nullptr, 2, buffer, size, needed);
  });
  if (!info || info->size() < sizeof(DRIVER_INFO_2W)) return std::nullopt;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info->data());
  std::u16string path(WideView(driver->pDriverPath));
  if (path.empty()) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return std::nullopt;
  }
  return path;
}

std::optional<std::vector<BYTE>> PrinterHandle::Info2() const {
  auto info = Query([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(handle_, 2, buffer, size, needed);
  });
  if (!info || info->size() < sizeof(PRINTER_INFO_2W)) return std::nullopt;
  return info;
}

std::optional<std::u16string> PrinterHandle::PortName() const {
  auto info = Info2();
  if (!info) return std::nullopt;
  const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info->data());
  return std::u16string(WideView(printer->pPortName));
}

std::optional<std::vector<BYTE>> PrinterHandle::DefaultDevmode() const {
  auto info = Info2();
  if (!info) return std::nullopt;
  const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info->data());
  if (!printer->pDevMode) return std::vector<BYTE>();
  const auto* start = reinterpret_cast<const BYTE*>(printer->pDevMode);
  std::size_t size = std::size_t{printer->pDevMode->dmSize} + printer->pDevMode->dmDriverExtra;
  // The spooler packs the DEVMODE inside the buffer; it must end there too.
  if (start < info->data() || start + size > info->data() + info->size()) return std::vector<BYTE>();
  std::vector<BYTE> devmode(start, start + size);
  if (!DevmodeIsWhole(devmode)) return std::vector<BYTE>();
  return devmode;
}

}  // namespace platform::gdi::internal
