// Fax queues on the driver: added with the driver's default DEVMODE, and
// moved from port to port.
#include "driver_setup/fax_queue.h"

#include <cstdint>
#include <string>
#include <vector>

#include "driver_setup/driver_install.h"
#include "platform/base/last_error.h"
#include "platform/kernel/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"

namespace driver_setup {
namespace {

// An open printer handle, closed when it goes.
class PrinterHandle {
 public:
  PrinterHandle(std::u16string_view name, ACCESS_MASK access) {
    std::u16string text(name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(text.data(), &handle_, &defaults)) handle_ = nullptr;
  }
  explicit PrinterHandle(HANDLE handle) : handle_(handle) {}
  ~PrinterHandle() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

std::optional<platform::SpoolerRecord<PRINTER_INFO_2W>> ReadPrinterInfo(HANDLE printer) {
  return platform::ReadSpoolerRecord<PRINTER_INFO_2W>(
      [&](LPBYTE buffer, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, buffer, size, needed); });
}

// The queue's default DEVMODE, as the driver's configuration library builds
// it for a new queue.
bool StoreDriverDefaultDevMode(HANDLE printer, std::u16string name) {
  auto driver = platform::ReadSpoolerRecord<DRIVER_INFO_3W>([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer, nullptr, 3, buffer, size, needed);
  });
  if (!driver || driver->get()->pConfigFile == nullptr) return false;
  HMODULE config = LoadLibraryW(driver->get()->pConfigFile);
  if (config == nullptr) return false;
  auto convert = reinterpret_cast<PFN_DrvConvertDevMode>(GetProcAddress(config, "DrvConvertDevMode"));
  bool stored = false;
  if (convert != nullptr) {
    LONG size = 0;
    convert(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
    if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
      std::vector<std::uint64_t> devmode((static_cast<std::size_t>(size) + 7) / 8, 0);
      auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
      if (convert(name.data(), nullptr, dm, &size, CDM_DRIVER_DEFAULT)) {
        auto info = ReadPrinterInfo(printer);
        if (info) {
          info->get()->pDevMode = dm;
          info->get()->pSecurityDescriptor = nullptr;  // leave the access rights as the driver set them
          stored = SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info->get()), 0) != FALSE;
        }
      }
    }
  }
  FreeLibrary(config);
  return stored;
}

}  // namespace

std::string ErrorText(unsigned error) { return "error " + std::to_string(error); }

bool AddFaxQueue(std::u16string_view name, std::u16string_view port, std::string& error) {
  std::u16string printer_name(name);
  std::u16string port_name(port);
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer_name.data();
  info.pPortName = port_name.data();
  info.pDriverName = const_cast<LPWSTR>(kDriverName);
  info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
  info.pDatatype = const_cast<LPWSTR>(u"RAW");
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  PrinterHandle printer(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  if (printer.get() == nullptr) {
    error = "the queue was not added (" + ErrorText(GetLastError()) + ")";
    return false;
  }
  if (!StoreDriverDefaultDevMode(printer.get(), printer_name)) {
    error = "the queue has no default settings: the driver did not give them";
    // A failed add leaves nothing: deleting the printer takes its data with
    // it and runs the driver's delete event, which removes what the driver
    // made for the queue when it was added.
    if (!DeletePrinter(printer.get())) {
      error += "; the queue could not be removed again (" + ErrorText(GetLastError()) + ")";
    }
    return false;
  }
  return true;
}

std::optional<std::u16string> QueuePort(std::u16string_view name) {
  PrinterHandle printer(name, PRINTER_ACCESS_USE);
  if (printer.get() == nullptr) return std::nullopt;
  auto info = ReadPrinterInfo(printer.get());
  if (!info) return std::nullopt;
  LPCWSTR port = info->get()->pPortName;
  return std::u16string(port == nullptr ? u"" : port);
}

bool SetQueuePort(std::u16string_view name, std::u16string_view port, std::string& error) {
  PrinterHandle printer(name, PRINTER_ALL_ACCESS);
  if (printer.get() == nullptr) {
    error = "the queue cannot be opened (" + ErrorText(GetLastError()) + ")";
    return false;
  }
  auto info = ReadPrinterInfo(printer.get());
  if (!info) {
    error = "the queue cannot be read (" + ErrorText(GetLastError()) + ")";
    return false;
  }
  std::u16string port_name(port);
  info->get()->pPortName = port_name.data();
  info->get()->pDevMode = nullptr;              // keep the queue's default settings
  info->get()->pSecurityDescriptor = nullptr;  // and its access rights
  if (!SetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(info->get()), 0)) {
    error = "the queue was not moved to its port (" + ErrorText(GetLastError()) + ")";
    return false;
  }
  return true;
}

}  // namespace driver_setup
