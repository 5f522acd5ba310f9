// Printer data, and what two processes of one machine see of the spooler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "spooler_test_fixture.h"

namespace {

using spooler_test::Bytes;
using spooler_test::Narrow;
using spooler_test::Printer;
using spooler_test::SpoolerMachine;

Bytes TextBytes(const std::u16string& text, bool terminator) {
  Bytes bytes((text.size() + (terminator ? 1 : 0)) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

DWORD SetData(HANDLE printer, const std::u16string& name, DWORD type, const Bytes& data) {
  std::u16string copy = name;
  Bytes bytes = data;
  return SetPrinterDataW(printer, copy.data(), type, bytes.empty() ? nullptr : bytes.data(),
                         static_cast<DWORD>(bytes.size()));
}

struct Value {
  DWORD code = 0;
  DWORD type = 0;
  Bytes data;
};

// Reads a value with the two-call protocol, checking each step.
Value GetData(HANDLE printer, const std::u16string& name) {
  std::u16string copy = name;
  Value value;
  DWORD needed = 0xDEAD;
  DWORD type = 0xDEAD;
  value.code = GetPrinterDataW(printer, copy.data(), &type, nullptr, 0, &needed);
  if (value.code != ERROR_MORE_DATA && !(value.code == ERROR_SUCCESS && needed == 0)) return value;
  value.type = type;
  if (needed > 0) {
    Bytes short_buffer(needed - 1);
    DWORD again = 0;
    EXPECT_EQ(GetPrinterDataW(printer, copy.data(), &type, short_buffer.data(), needed - 1, &again),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(again, needed);
  }
  value.data.assign(needed, 0xCD);
  DWORD read = 0;
  value.code = GetPrinterDataW(printer, copy.data(), &value.type, value.data.data(), needed, &read);
  EXPECT_EQ(read, needed);
  return value;
}

class PrinterDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.InstallDriver();
    machine_.AddQueue(u"Fax", platform::kFilePortName);
    ASSERT_TRUE(admin_.Open(u"Fax", PRINTER_ALL_ACCESS));
  }
  SpoolerMachine machine_;
  Printer admin_;
};

TEST_F(PrinterDataTest, ValuesKeepTheirTypeAndExactBytes) {
  struct Case {
    const char16_t* name;
    DWORD type;
    Bytes data;
  };
  const Case cases[] = {
      {u"PrinterGUID", REG_SZ, TextBytes(u"{0123-4567}", false)},
      {u"Settings", REG_SZ, TextBytes(u"abc", true)},
      {u"PrinterData", REG_BINARY, Bytes{0, 0, 1, 0, 0xFF, 0}},
      {u"Is_x86x64OS", REG_DWORD, Bytes{4, 0, 0, 0}},
      {u"List", REG_MULTI_SZ, TextBytes(std::u16string(u"a") + u'\0' + u"b" + u'\0', true)},
      {u"Empty", REG_BINARY, Bytes{}},
      {u"Odd", REG_SZ, Bytes{0x41, 0x00, 0x42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    ASSERT_EQ(SetData(admin_.get(), c.name, c.type, c.data), static_cast<DWORD>(ERROR_SUCCESS));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    Value value = GetData(admin_.get(), platform::ToUpper(c.name));
    EXPECT_EQ(value.code, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.data, c.data);
  }
  // Writing again replaces type and bytes.
  ASSERT_EQ(SetData(admin_.get(), u"settings", REG_DWORD, Bytes{1, 0, 0, 0}), static_cast<DWORD>(ERROR_SUCCESS));
  Value replaced = GetData(admin_.get(), u"Settings");
  EXPECT_EQ(replaced.type, REG_DWORD);
  EXPECT_EQ(replaced.data, (Bytes{1, 0, 0, 0}));
}

TEST_F(PrinterDataTest, MissingValuesRefusedChangesAndBadHandles) {
  ASSERT_EQ(SetData(admin_.get(), u"Kept", REG_BINARY, Bytes{7}), static_cast<DWORD>(ERROR_SUCCESS));
  Printer user;
  ASSERT_TRUE(user.Open(u"Fax", PRINTER_ACCESS_USE));
  Printer server;
  ASSERT_TRUE(server.Open(u""));
  std::u16string kept = u"Kept";
  std::u16string missing = u"Missing";
  BYTE buffer[8];
  DWORD needed = 0, type = 0;
  struct Case {
    const char* what;
    DWORD code;
    DWORD expected;
  };
  const Case cases[] = {
      {"reading a missing value", GetPrinterDataW(admin_.get(), missing.data(), &type, buffer, 8, &needed),
       ERROR_FILE_NOT_FOUND},
      {"deleting a missing value", DeletePrinterDataW(admin_.get(), missing.data()), ERROR_FILE_NOT_FOUND},
      {"a use handle reads", GetPrinterDataW(user.get(), kept.data(), &type, buffer, 8, &needed), ERROR_SUCCESS},
      {"a use handle may not write", SetData(user.get(), u"Kept", REG_BINARY, Bytes{8}), ERROR_ACCESS_DENIED},
      {"a use handle may not delete", DeletePrinterDataW(user.get(), kept.data()), ERROR_ACCESS_DENIED},
      {"a server handle has no printer data",
       GetPrinterDataW(server.get(), kept.data(), &type, buffer, 8, &needed), ERROR_INVALID_HANDLE},
      {"no handle", GetPrinterDataW(reinterpret_cast<HANDLE>(0x99), kept.data(), &type, buffer, 8, &needed),
       ERROR_INVALID_HANDLE},
      {"no size pointer", GetPrinterDataW(admin_.get(), kept.data(), &type, buffer, 8, nullptr),
       ERROR_INVALID_PARAMETER},
      {"data missing for its size", SetPrinterDataW(admin_.get(), kept.data(), REG_BINARY, nullptr, 4),
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, c.expected);
  }
  Value still = GetData(admin_.get(), u"Kept");
  EXPECT_EQ(still.data, Bytes{7}) << "refused changes changed nothing";

  EXPECT_EQ(DeletePrinterDataW(admin_.get(), kept.data()), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetData(admin_.get(), u"Kept").code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PrinterDataTest, TheExFormsShareTheDriverDataKeyAndKeepOtherKeysApart) {
  std::u16string name = u"Shared";
  BYTE one[] = {1};
  BYTE two[] = {2};
  ASSERT_EQ(SetPrinterDataExW(admin_.get(), u"printerdriverdata", name.c_str(), REG_BINARY, one, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetPrinterDataExW(admin_.get(), u"Other\\Key", name.c_str(), REG_BINARY, two, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetData(admin_.get(), u"Shared").data, Bytes{1});

  BYTE read[4];
  DWORD needed = 0, type = 0;
  ASSERT_EQ(GetPrinterDataExW(admin_.get(), u"OTHER\\KEY", u"shared", &type, read, 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(needed, 1u);
  EXPECT_EQ(read[0], 2);
  ASSERT_EQ(DeletePrinterDataExW(admin_.get(), u"PrinterDriverData", u"SHARED"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetData(admin_.get(), u"Shared").code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataExW(admin_.get(), u"Other\\Key", u"Shared", &type, read, 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetPrinterDataExW(admin_.get(), u"", u"Shared", &type, read, 4, &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PrinterDataTest, EachPrinterHasItsOwnValues) {
  machine_.AddQueue(u"Fax 2", platform::kFilePortName);
  Printer second;
  ASSERT_TRUE(second.Open(u"Fax 2", PRINTER_ALL_ACCESS));
  ASSERT_EQ(SetData(admin_.get(), u"Name", REG_BINARY, Bytes{1}), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetData(second.get(), u"Name", REG_BINARY, Bytes{2}), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetData(admin_.get(), u"Name").data, Bytes{1});
  EXPECT_EQ(GetData(second.get(), u"Name").data, Bytes{2});

  // A printer deleted and added again starts without the old values.
  ASSERT_TRUE(DeletePrinter(second.get()));
  second.Close();
  machine_.AddQueue(u"Fax 2", platform::kFilePortName);
  ASSERT_TRUE(second.Open(u"Fax 2"));
  EXPECT_EQ(GetData(second.get(), u"Name").code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// ---------------------------------------------------------------------------
// Two processes.

constexpr char kChildRole[] = "NORVANE_SPOOLER_DATA_CHILD";

// The child's side; it runs only when started by the test below.
TEST(SpoolerDataChild, DISABLED_PlaysItsRole) {
  const char* role = std::getenv(kChildRole);
  if (!role) GTEST_SKIP() << "runs only as a child process";
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ASSERT_STREQ(role, "share");
  Printer printer;
  ASSERT_TRUE(printer.Open(u"\\\\this-pc\\FAX", PRINTER_ALL_ACCESS)) << GetLastError();
  Value from_parent = GetData(printer.get(), u"FromParent");
  ASSERT_EQ(from_parent.code, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(from_parent.type, REG_SZ);
  EXPECT_EQ(from_parent.data, TextBytes(u"parent", false));
  EXPECT_EQ(SetData(printer.get(), u"FromChild", REG_BINARY, Bytes{0, 1, 0, 2}), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(platform::AddStandardTcpIpPort(u"IP_child", u"192.0.2.9", 9101));
  HANDLE added = SpoolerMachine::Add(u"Child Fax", u"IP_child");
  EXPECT_NE(added, nullptr) << GetLastError();
  if (added) ClosePrinter(added);
}

TEST(SpoolerSharing, TwoProcessesSeeTheSamePrintersPortsAndData) {
  SpoolerMachine machine;
  machine.InstallDriver();
  machine.AddQueue(u"Fax", platform::kFilePortName);
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax", PRINTER_ALL_ACCESS));
  ASSERT_EQ(SetData(printer.get(), u"FromParent", REG_SZ, TextBytes(u"parent", false)),
            static_cast<DWORD>(ERROR_SUCCESS));

  spooler_test::ChildProcess child("SpoolerDataChild.DISABLED_PlaysItsRole", kChildRole, "share");
  ASSERT_EQ(child.Wait(), 0);

  Value from_child = GetData(printer.get(), u"fromchild");
  EXPECT_EQ(from_child.code, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(from_child.type, REG_BINARY);
  EXPECT_EQ(from_child.data, (Bytes{0, 1, 0, 2}));

  Printer child_queue;
  ASSERT_TRUE(child_queue.Open(u"Child Fax")) << GetLastError();
  DWORD needed = 0;
  Bytes info(4096);
  ASSERT_TRUE(GetPrinterW(child_queue.get(), 2, info.data(), 4096, &needed));
  EXPECT_EQ(Narrow(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPortName), "IP_child");
  Printer xcv;
  EXPECT_TRUE(xcv.Open(u",XcvPort IP_child"));
}

}  // namespace
