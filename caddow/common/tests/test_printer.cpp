#include "test_printer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/last_error.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"

namespace driver_common::test {

TestPrinter::TestPrinter(std::u16string name, std::u16string port) : name_(std::move(name)) {
  std::u16string driver_name = u"Test Fax Driver";
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = driver_name.data();
  driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
  driver.pDriverPath = const_cast<LPWSTR>(u"Harlune.so");
  driver.pConfigFile = const_cast<LPWSTR>(u"NoConfig.so");
  driver.pDataFile = const_cast<LPWSTR>(u"Vantor.ini");
  AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
  PRINTER_INFO_2W info{};
  info.pPrinterName = name_.data();
  info.pPortName = port.data();
  info.pDriverName = driver_name.data();
  info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
  info.pDatatype = const_cast<LPWSTR>(u"RAW");
  handle_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(handle_, nullptr) << "the spooler refused the test queue, error " << GetLastError();
}

TestPrinter::~TestPrinter() {
  if (handle_ != nullptr) ClosePrinter(handle_);
}

bool TestPrinter::SetDword(LPCWSTR value_name, DWORD value) const {
  return SetPrinterDataW(handle_, const_cast<LPWSTR>(value_name), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                         sizeof(value)) == ERROR_SUCCESS;
}

bool TestPrinter::SetBinary(LPCWSTR value_name, std::span<const BYTE> bytes) const {
  return SetPrinterDataW(handle_, const_cast<LPWSTR>(value_name), REG_BINARY, const_cast<LPBYTE>(bytes.data()),
                         static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool TestPrinter::SetText(LPCWSTR value_name, std::u16string_view text, bool with_terminator) const {
  std::u16string stored(text);
  DWORD bytes = static_cast<DWORD>((stored.size() + (with_terminator ? 1 : 0)) * sizeof(WCHAR));
  return SetPrinterDataW(handle_, const_cast<LPWSTR>(value_name), REG_SZ,
                         reinterpret_cast<LPBYTE>(stored.data()), bytes) == ERROR_SUCCESS;
}

}  // namespace driver_common::test
