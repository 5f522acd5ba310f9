// faxadmin add-port, add-queue and delete-queue.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/devmode.h"
#include "platform/last_error.h"
#include "platform/module.h"
#include "platform/printer_driver.h"
#include "platform/spooler.h"
#include "platform/unicode.h"
#include "platform/spooler_record.h"

namespace faxadmin {
namespace {

std::u16string Wide(const std::string& text) { return platform::Utf8ToUtf16(text); }

// The queue's default DEVMODE, as the driver's configuration library builds
// it for a new queue.
bool StoreDriverDefaultDevMode(HANDLE printer, std::u16string& name) {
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
        auto info = platform::ReadSpoolerRecord<PRINTER_INFO_2W>([&](LPBYTE buffer, DWORD buffer_size, LPDWORD needed) {
          return GetPrinterW(printer, 2, buffer, buffer_size, needed);
        });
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

int AddPort(const Arguments& arguments) {
  if (arguments.size() < 2 || arguments.size() > 3) {
    std::fputs("usage: faxadmin add-port NAME HOST [PORT]\n", stderr);
    return 2;
  }
  unsigned long number = 9100;
  if (arguments.size() == 3) {
    char* end = nullptr;
    number = std::strtoul(arguments[2].c_str(), &end, 10);
    if (end == arguments[2].c_str() || *end != '\0' || number == 0 || number > 65535) {
      std::fprintf(stderr, "faxadmin: %s is not a port number\n", arguments[2].c_str());
      return 2;
    }
  }
  if (!platform::AddStandardTcpIpPort(Wide(arguments[0]), Wide(arguments[1]), static_cast<DWORD>(number))) {
    std::fprintf(stderr, "faxadmin: the port was not added (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("port %s: %s:%lu\n", arguments[0].c_str(), arguments[1].c_str(), number);
  return 0;
}

int AddQueue(const Arguments& arguments) {
  if (arguments.size() != 2) {
    std::fputs("usage: faxadmin add-queue NAME PORT\n", stderr);
    return 2;
  }
  std::u16string name = Wide(arguments[0]);
  std::u16string port = Wide(arguments[1]);
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = const_cast<LPWSTR>(kDriverName);
  info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
  info.pDatatype = const_cast<LPWSTR>(u"RAW");
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) {
    std::fprintf(stderr, "faxadmin: the queue was not added (error %u)\n", GetLastError());
    return 1;
  }
  bool stored = StoreDriverDefaultDevMode(printer, name);
  ClosePrinter(printer);
  if (!stored) {
    std::fputs("faxadmin: the queue has no default settings: the driver did not give them\n", stderr);
    return 1;
  }
  std::printf("queue %s on port %s\n", arguments[0].c_str(), arguments[1].c_str());
  return 0;
}

int DeleteQueue(const Arguments& arguments) {
  if (arguments.size() != 1) {
    std::fputs("usage: faxadmin delete-queue NAME\n", stderr);
    return 2;
  }
  std::u16string name = Wide(arguments[0]);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) {
    std::fprintf(stderr, "faxadmin: no queue %s (error %u)\n", arguments[0].c_str(), GetLastError());
    return 1;
  }
  BOOL deleted = DeletePrinter(printer);
  DWORD error = GetLastError();
  ClosePrinter(printer);
  if (!deleted) {
    std::fprintf(stderr, "faxadmin: the queue was not deleted (error %u)\n", error);
    return 1;
  }
  std::printf("deleted queue %s\n", arguments[0].c_str());
  return 0;
}

}  // namespace faxadmin
