/*
 * Opens printer queues for use, reads each queue's PrinterGUID from its printer data, and builds
 * the per-printer key text from it. FindUserKey chains these steps: it opens the queue with
 * OpenedPrinter and reads the GUID while the handle is open. Only after the handle is closed does
 * it log and set any error.
 */
#include "printer_key.h"

#include <vector>

#include "auth_log.h"
#include "platform/base/last_error.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"

namespace pellamy {

OpenedPrinter::OpenedPrinter(std::u16string_view name) {
  std::u16string text(name);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  // On failure the handle is forced back to null, which is what is_open tests, and the error is
  // kept for open_error.
  if (!OpenPrinterW(text.data(), &handle_, &defaults)) {
    open_error_ = GetLastError();
    handle_ = nullptr;
  }
}

OpenedPrinter::~OpenedPrinter() {
  if (handle_ != nullptr) ClosePrinter(handle_);
}

std::optional<std::u16string> ReadPrinterGuid(HANDLE printer, DWORD& error) {
  DWORD type = 0;
  DWORD needed = 0;
  WCHAR value_name[] = u"PrinterGUID";
  error = GetPrinterDataW(printer, value_name, &type, nullptr, 0, &needed);
  if (error != ERROR_MORE_DATA) {
    if (error == ERROR_SUCCESS) error = ERROR_FILE_NOT_FOUND;  // an empty value names no key
    return std::nullopt;
  }
  // One extra zero-filled character leaves room for a terminator even if the stored value has
  // none: a `needed` of 10 bytes gives 6 characters.
  std::vector<WCHAR> text(needed / sizeof(WCHAR) + 1, u'\0');
  error = GetPrinterDataW(printer, value_name, &type, reinterpret_cast<LPBYTE>(text.data()), needed, &needed);
  if (error != ERROR_SUCCESS) return std::nullopt;
  // The key text is built up to the first NUL.
  return std::u16string(text.data());
}

std::u16string UserKeyText(std::u16string_view guid) {
  // A guid "{G}" gives kPrintersKey followed by "\{G}".
  return std::u16string(kPrintersKey) + u"\\" + std::u16string(guid);
}

PrinterUserKey FindUserKey(std::u16string_view printer_name, std::u16string_view operation, int line) {
  const std::u16string op(operation);
  DWORD error = ERROR_SUCCESS;
  std::optional<std::u16string> guid;
  {
    OpenedPrinter printer(printer_name);
    if (!printer.is_open()) {
      error = printer.open_error();
      LogErrorAt(line, op + u" OpenPrinter() Error");
    } else {
      guid = ReadPrinterGuid(printer.get(), error);
      if (!guid) LogErrorAt(line, op + u" GetPrinterData() Error");
    }
  }
  // The printer is closed before the error is left, so that its closing
  // never hides it.
  if (!guid) {
    LogLastError(error);
    SetLastError(error);
    return {};
  }
  return {UserKeyText(*guid), true};
}

}  // namespace pellamy
