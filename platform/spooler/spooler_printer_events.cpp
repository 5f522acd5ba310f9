#include "spooler_printer_events.h"

#include <string>

#include "platform/base/last_error.h"
#include "platform/kernel/module.h"
#include "platform/spooler/printer_driver.h"

namespace platform::internal::spooler {

void FirePrinterEvent(std::u16string_view config_file, std::u16string_view printer_name, INT event) {
  if (config_file.empty()) return;
  DWORD saved_error = GetLastError();
  std::u16string path(config_file);
  if (HMODULE module = LoadLibraryW(path.c_str())) {
    auto entry = reinterpret_cast<PFN_DrvPrinterEvent>(GetProcAddress(module, "DrvPrinterEvent"));
    if (entry) {
      // The driver gets a name of its own to read; it may not write to ours.
      std::u16string name(printer_name);
      entry(name.data(), event, PRINTER_EVENT_FLAG_NO_UI, 0);
    }
    FreeLibrary(module);
  }
  SetLastError(saved_error);
}

}  // namespace platform::internal::spooler
