// The spooler calls both ends of the journal make: an owned printer handle,
// the printer's driver file and its default DEVMODE.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace platform::gdi::internal {

// A printer handle, closed when the owner goes.
class PrinterHandle {
 public:
  // Opens `name` for use; with a DEVMODE, the handle's jobs take it.
  // nullopt with OpenPrinterW's error.
  static std::optional<PrinterHandle> Open(std::u16string_view name, std::span<const BYTE> devmode);
  PrinterHandle(PrinterHandle&& other) noexcept;
  PrinterHandle& operator=(PrinterHandle&& other) noexcept;
  ~PrinterHandle();
  HANDLE get() const { return handle_; }

  // The printer's graphics driver (DRIVER_INFO_2W's pDriverPath), or nullopt.
  std::optional<std::u16string> DriverPath() const;
  // The printer's port (PRINTER_INFO_2W's pPortName), or nullopt.
  std::optional<std::u16string> PortName() const;
  // The printer's default DEVMODE, dmSize + dmDriverExtra bytes; empty when
  // it has none, nullopt when it cannot be read.
  std::optional<std::vector<BYTE>> DefaultDevmode() const;

 private:
  explicit PrinterHandle(HANDLE handle) : handle_(handle) {}
  // PRINTER_INFO_2W in a buffer of its own, or nullopt.
  std::optional<std::vector<BYTE>> Info2() const;
  HANDLE handle_ = nullptr;
};

}  // namespace platform::gdi::internal
