#include "dialog_printer.h"

#include <algorithm>
#include <cstring>

#include "brimlet/utilities.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "platform/spooler/spooler.h"

namespace harlune {

namespace {

constexpr char16_t kDialogNameValue[] = u"PrinterName_DrvPrinterEvent";
constexpr std::size_t kDialogNameLimit = 260;

// A REG_SZ value's text up to its first terminator.
std::u16string TextOfValue(const driver_common::PrinterDataValue& value) {
  std::u16string text(value.bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(char16_t));
  text.resize(std::find(text.begin(), text.end(), u'\0') - text.begin());
  return text;
}

HANDLE OpenFull(const WCHAR* name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults)) return nullptr;
  return printer;
}

}  // namespace

std::optional<std::u16string> GetDialogPrinterName(HANDLE printer) {
  auto info = driver_common::ReadPrinterInfo2(printer);
  if (!info) return std::nullopt;
  const PRINTER_INFO_2W& record = *info->get();
  if (record.pServerName == nullptr || record.pServerName[0] == 0) return std::nullopt;
  const std::u16string_view server(record.pServerName);
  if (server.starts_with(u"\\\\") && ChkIPv4W(record.pServerName + 2)) {
    if (record.pPrinterName == nullptr) return std::nullopt;
    return std::u16string(record.pPrinterName);
  }
  auto value = driver_common::ReadPrinterDataValue(printer, kDialogNameValue);
  if (!value) return std::nullopt;
  return TextOfValue(*value);
}

HANDLE OpenPrinterForDialog(const WCHAR* name) {
  HANDLE printer = OpenFull(name);
  if (printer == nullptr) return nullptr;
  std::optional<std::u16string> dialog_name = GetDialogPrinterName(printer);
  if (!dialog_name) return printer;
  ClosePrinter(printer);
  const std::u16string limited = dialog_name->substr(0, kDialogNameLimit - 1);
  printer = OpenFull(limited.c_str());
  if (printer == nullptr) printer = OpenFull(name);
  return printer;
}

}  // namespace harlune
