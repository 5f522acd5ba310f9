// A driver configuration library that refuses to give a default DEVMODE,
// installed as Caddow.so for the tests of a failed queue add. Its printer
// events leave their trace where a real driver leaves its state: each event
// appends "<event>|<printer>" to the file named by REFUSING_CONFIG_LOG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/spooler/printer_driver.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

TEST_EXPORT BOOL DrvPrinterEvent(LPWSTR printer_name, INT event, DWORD, LPARAM) {
  const char* path = std::getenv("REFUSING_CONFIG_LOG");
  if (path == nullptr) return TRUE;
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%d|%s\n", event, platform::Utf16ToUtf8(platform::WideView(printer_name)).c_str());
    std::fclose(file);
  }
  return TRUE;
}

TEST_EXPORT BOOL DrvConvertDevMode(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG needed, DWORD) {
  if (needed != nullptr) *needed = 0;
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}
