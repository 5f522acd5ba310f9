// A fax queue for tests: a driver without configuration library (so no
// printer events run) and a printer on it, opened with full access, in the
// test's machine root.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace driver_common::test {

class TestPrinter {
 public:
  explicit TestPrinter(std::u16string name, std::u16string port = u"FILE:");
  ~TestPrinter();
  TestPrinter(const TestPrinter&) = delete;
  TestPrinter& operator=(const TestPrinter&) = delete;

  HANDLE handle() const { return handle_; }
  const std::u16string& name() const { return name_; }

  bool SetDword(LPCWSTR value_name, DWORD value) const;
  bool SetBinary(LPCWSTR value_name, std::span<const BYTE> bytes) const;
  bool SetText(LPCWSTR value_name, std::u16string_view text, bool with_terminator = true) const;

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

}  // namespace driver_common::test
