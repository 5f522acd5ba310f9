// The printer and its per-printer user key: the queue opened for use, its
// PrinterGUID, and the key texts under HKEY_CURRENT_USER built from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace pellamy {

// The parent of every per-printer key.
inline constexpr char16_t kPrintersKey[] = u"Software\\Norvane\\Printers";

// A printer queue opened with PRINTER_ACCESS_USE, closed with the object.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(std::u16string_view name);
  ~OpenedPrinter();
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;

  bool is_open() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // OpenPrinterW's error when it did not open.
  DWORD open_error() const { return open_error_; }

 private:
  HANDLE handle_ = nullptr;
  DWORD open_error_ = 0;
};

// The queue's PrinterGUID text: a measuring call that must report
// ERROR_MORE_DATA, then a read into a zero-filled buffer with room for a
// terminator. nullopt with `error` the GetPrinterDataW code otherwise.
std::optional<std::u16string> ReadPrinterGuid(HANDLE printer, DWORD& error);

// "Software\Norvane\Printers\<guid>".
std::u16string UserKeyText(std::u16string_view guid);

// How far the way from a printer name to its key got.
struct PrinterUserKey {
  std::u16string key;  // the key text, when `ok`
  bool ok = false;
};

// Opens the printer, reads its PrinterGUID and builds the key text. A
// failure writes "<operation> OpenPrinter() Error" or "<operation>
// GetPrinterData() Error" with the error, and leaves it as the last error.
PrinterUserKey FindUserKey(std::u16string_view printer_name, std::u16string_view operation, int line);

}  // namespace pellamy
