/*
 * Gathers what a call needs to reach a queue's device in one pass. The queue is opened once, its
 * PrinterGUID becomes the user key text, and its port gives the device address. Each failing step
 * ends through Failed, which logs it and leaves its error.
 */
#include "printer_device.h"

#include "auth_log.h"
#include "platform/base/last_error.h"
#include "printer_address.h"
#include "printer_key.h"

namespace pellamy {
namespace {

// It returns nullopt_t so that a failing step can end in a single return that converts to an empty
// optional. The error is set after logging, so the logging cannot replace it.
std::nullopt_t Failed(int line, std::u16string_view operation, std::u16string_view call, DWORD error) {
  LogErrorAt(line, std::u16string(operation) + u" " + std::u16string(call) + u"() Error");
  LogLastError(error);
  SetLastError(error);
  return std::nullopt;
}

}  // namespace

std::optional<PrinterDevice> FindPrinterDevice(std::u16string_view printer_name, std::u16string_view operation) {
  OpenedPrinter printer(printer_name);
  if (!printer.is_open()) return Failed(__LINE__, operation, u"OpenPrinter", printer.open_error());
  DWORD error = 0;
  const auto guid = ReadPrinterGuid(printer.get(), error);
  if (!guid) return Failed(__LINE__, operation, u"GetPrinterData", error);
  PrinterDevice device;
  device.user_key = UserKeyText(*guid);
  // The queue's handle, still open here, is passed to GetIPAddress. `printer` closes it when the
  // function returns.
  if (!GetIPAddress(printer.get(), device.address, nullptr)) {
    return Failed(__LINE__, operation, u"GetIPAddress", GetLastError());
  }
  return device;
}

}  // namespace pellamy
