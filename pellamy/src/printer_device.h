// What a call that talks to a queue's device first needs to know: the queue's
// per-printer user key and the device's address, read from the queue once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellamy {

struct PrinterDevice {
  std::u16string user_key;  // "Software\Norvane\Printers\<guid>"
  std::u16string address;   // the device's address from the queue's port
};

// Opens the queue, reads its PrinterGUID and the device address from its
// port. On failure the step that failed is logged as "<operation> <call>()
// Error" with its error, the thread's last error is that error, and the
// result is nullopt.
std::optional<PrinterDevice> FindPrinterDevice(std::u16string_view printer_name, std::u16string_view operation);

}  // namespace pellamy
