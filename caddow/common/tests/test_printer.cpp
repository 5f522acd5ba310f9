#include "test_printer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/last_error.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "test_queue.h"

namespace driver_common::test {

TestPrinter::TestPrinter(std::u16string name, std::u16string port) : name_(std::move(name)) {
  handle_ = AddTestQueue(name_, std::move(port));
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
