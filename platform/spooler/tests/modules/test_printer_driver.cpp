// TestPrinterDriver.so: a driver configuration file whose DrvPrinterEvent
// records each call as a line "<event> <flags> <printer name>" in the file
// NORVANE_TEST_PRINTER_EVENTS names, so that a test reads the calls after the
// library is unloaded. While it runs it also reads the printer's port back
// through OpenPrinterW and GetPrinterW, and records it as "port <name>", to
// show the printer exists during the call.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/unicode.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr const char* kEventLogVariable = "NORVANE_TEST_PRINTER_EVENTS";

void Record(const std::string& line) {
  const char* log = std::getenv(kEventLogVariable);
  if (!log || !*log) return;
  if (std::FILE* file = std::fopen(log, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

std::string PortOf(LPWSTR printer_name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printer_name, &printer, nullptr)) return "(not open)";
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::string port = "(no info)";
  if (needed != 0 && GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    port = platform::Utf16ToUtf8(platform::WideView(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName));
  }
  ClosePrinter(printer);
  return port;
}

}  // namespace

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) {
  (void)lParam;
  Record(std::to_string(DriverEvent) + " " + std::to_string(Flags) + " " +
         platform::Utf16ToUtf8(platform::WideView(pPrinterName)));
  Record("port " + PortOf(pPrinterName));
  return TRUE;
}
