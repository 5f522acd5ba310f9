// OpenPrinterW's name forms, the handles it gives, and XcvDataW on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/handle.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "spooler_test_fixture.h"

namespace {

using spooler_test::Bytes;
using spooler_test::Narrow;
using spooler_test::Printer;
using spooler_test::SpoolerMachine;
using spooler_test::TwoCall;

// What a handle turned out to be, told by what it answers.
enum class Kind { kPrinter, kServer, kXcv };

Kind KindOf(HANDLE handle, std::string* printer_name) {
  DWORD needed = 0;
  std::vector<BYTE> buffer(4096);
  if (GetPrinterW(handle, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    *printer_name = Narrow(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName);
    return Kind::kPrinter;
  }
  DWORD status = 0;
  if (XcvDataW(handle, u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status)) return Kind::kXcv;
  return Kind::kServer;
}

class OpenPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.InstallDriver();
    port_ = SpoolerMachine::AddTcpPort("192.0.2.7", 9100);
    machine_.AddQueue(u"Fax", port_);
    machine_.AddQueue(u"Fax", u"IP_x", {}, u"FAXSRV");
  }

  SpoolerMachine machine_;
  std::u16string port_;
};

TEST_F(OpenPrinterTest, EveryNameFormOpensWhatItNames) {
  struct Case {
    std::u16string name;
    Kind kind;
    const char* printer;  // the printer's full name, for printers
  };
  const Case cases[] = {
      {u"Fax", Kind::kPrinter, "Fax"},
      {u"fAX", Kind::kPrinter, "Fax"},
      {u"\\\\THIS-PC\\Fax", Kind::kPrinter, "Fax"},
      {u"\\\\this-pc\\FAX", Kind::kPrinter, "Fax"},
      {u"\\\\This-Pc\\fax", Kind::kPrinter, "Fax"},
      {u"Fax,LocalOnly", Kind::kPrinter, "Fax"},
      {u"\\\\FAXSRV\\Fax", Kind::kPrinter, "\\\\FAXSRV\\Fax"},
      {u"\\\\faxsrv\\fax", Kind::kPrinter, "\\\\FAXSRV\\Fax"},
      {u"", Kind::kServer, nullptr},
      {u"\\\\THIS-PC", Kind::kServer, nullptr},
      {u"\\\\this-pc\\", Kind::kServer, nullptr},
      {u",XcvPort " + port_, Kind::kXcv, nullptr},
      {u",xcvport " + platform::ToLower(port_), Kind::kXcv, nullptr},
      {u"\\\\this-pc\\,XcvPort " + port_, Kind::kXcv, nullptr},
      {u",XcvMonitor Standard TCP/IP Port", Kind::kXcv, nullptr},
      {u",XcvMonitor Local Port", Kind::kXcv, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name.c_str()));
    Printer printer;
    ASSERT_TRUE(printer.Open(c.name)) << GetLastError();
    std::string name;
    EXPECT_EQ(KindOf(printer.get(), &name), c.kind);
    if (c.printer) {
      EXPECT_EQ(name, c.printer);
    }
  }

  HANDLE server = nullptr;
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
  std::string ignored;
  EXPECT_EQ(KindOf(server, &ignored), Kind::kServer);
  EXPECT_TRUE(ClosePrinter(server));
}

TEST_F(OpenPrinterTest, NamesThatNameNothingHereAreRefused) {
  const std::u16string names[] = {
      u"Other",
      u"Fax\\Other",
      u"Fax,Other",
      u"\\\\OTHER-PC\\Fax",
      u"\\\\OTHER-PC",
      u"\\\\FAXSRV\\Other",
      u"\\\\OTHER-PC\\,XcvPort " + port_,
      u",XcvPort IP_nowhere",
      u",XcvPort ",
      u",XcvMonitor No Such Monitor",
      u"\\\\\\Fax",
  };
  for (const std::u16string& name : names) {
    SCOPED_TRACE(Narrow(name.c_str()));
    Printer printer;
    EXPECT_FALSE(printer.Open(name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(printer.get(), nullptr);
  }
  std::u16string fax = u"Fax";
  EXPECT_FALSE(OpenPrinterW(fax.data(), nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(OpenPrinterTest, TheHandleKeepsTheAccessItWasGranted) {
  const BYTE data[] = {1, 2, 3};
  struct Case {
    const char* what;
    bool with_defaults;
    ACCESS_MASK access;
    bool may_administer;
  };
  constexpr Case cases[] = {
      {"no defaults: use", false, 0, false},
      {"access 0: use", true, 0, false},
      {"PRINTER_ACCESS_USE", true, PRINTER_ACCESS_USE, false},
      {"GENERIC_READ is PRINTER_READ", true, GENERIC_READ, false},
      {"GENERIC_WRITE is PRINTER_WRITE", true, GENERIC_WRITE, false},
      {"PRINTER_ALL_ACCESS", true, PRINTER_ALL_ACCESS, true},
      {"GENERIC_ALL is PRINTER_ALL_ACCESS", true, GENERIC_ALL, true},
      {"MAXIMUM_ALLOWED for an administrator", true, MAXIMUM_ALLOWED, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE handle = nullptr;
    std::u16string name = u"Fax";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, c.access};
    ASSERT_TRUE(OpenPrinterW(name.data(), &handle, c.with_defaults ? &defaults : nullptr)) << GetLastError();
    Printer printer(handle);
    DWORD needed = 0;
    Bytes buffer(4096);
    EXPECT_TRUE(GetPrinterW(handle, 2, buffer.data(), 4096, &needed)) << GetLastError();
    DWORD result = SetPrinterDataW(handle, const_cast<LPWSTR>(u"Probe"), REG_BINARY, const_cast<BYTE*>(data), 3);
    EXPECT_EQ(result, static_cast<DWORD>(c.may_administer ? ERROR_SUCCESS : ERROR_ACCESS_DENIED));
  }
}

TEST_F(OpenPrinterTest, HandlesCloseOnceAndAreNotKernelHandles) {
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax"));
  HANDLE handle = printer.get();
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(handle));
  EXPECT_FALSE(ClosePrinter(handle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(handle, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  printer.Close();  // already closed: the owner's close fails quietly
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x1234)));
  EXPECT_FALSE(ClosePrinter(nullptr));
}

// ---------------------------------------------------------------------------
// XcvDataW.

struct XcvResult {
  BOOL ok = FALSE;
  DWORD error = 0;
  DWORD status = 0;
  DWORD needed = 0;
};

XcvResult Xcv(HANDLE handle, const std::u16string& command, BYTE* out, DWORD size) {
  XcvResult result;
  result.needed = 0xDEAD;
  result.ok = XcvDataW(handle, command.c_str(), nullptr, 0, out, size, &result.needed, &result.status);
  result.error = result.ok ? 0 : GetLastError();
  return result;
}

TEST(SpoolerXcv, IpAddressAnswersTheHostTextWithTheTwoCallProtocol) {
  SpoolerMachine machine;
  const std::string hosts[] = {"192.0.2.7", "fax.example.test", "2001:db8::5"};
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    std::u16string port = SpoolerMachine::AddTcpPort(host, 9100);
    // Opened as the address lookup opens it: READ_CONTROL only.
    Printer xcv;
    ASSERT_TRUE(xcv.Open(u",XcvPort " + port, READ_CONTROL)) << GetLastError();
    DWORD expected_bytes = static_cast<DWORD>((host.size() + 1) * sizeof(WCHAR));

    XcvResult sizing = Xcv(xcv.get(), u"IPAddress", nullptr, 0);
    ASSERT_TRUE(sizing.ok) << "the command reached the monitor";
    EXPECT_EQ(sizing.status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(sizing.needed, expected_bytes);

    Bytes buffer(expected_bytes, 0xCD);
    XcvResult short_one = Xcv(xcv.get(), u"IPAddress", buffer.data(), expected_bytes - 1);
    ASSERT_TRUE(short_one.ok);
    EXPECT_EQ(short_one.status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(short_one.needed, expected_bytes);
    EXPECT_EQ(buffer[0], 0xCD) << "a short buffer is not written";

    XcvResult answer = Xcv(xcv.get(), u"IPAddress", buffer.data(), expected_bytes);
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(answer.needed, expected_bytes);
    EXPECT_EQ(Narrow(reinterpret_cast<LPCWSTR>(buffer.data())), host);
    EXPECT_EQ(reinterpret_cast<LPCWSTR>(buffer.data())[host.size()], u'\0');
  }
}

TEST(SpoolerXcv, WhatTheMonitorCannotAnswer) {
  SpoolerMachine machine;
  machine.InstallDriver();
  std::u16string port = SpoolerMachine::AddTcpPort("192.0.2.7", 9100);
  machine.AddQueue(u"Fax", port);
  Printer tcp, file, monitor, printer, server;
  ASSERT_TRUE(tcp.Open(u",XcvPort " + port));
  ASSERT_TRUE(file.Open(u",XcvPort FILE:"));
  ASSERT_TRUE(monitor.Open(u",XcvMonitor Standard TCP/IP Port"));
  ASSERT_TRUE(printer.Open(u"Fax"));
  ASSERT_TRUE(server.Open(u""));
  struct Case {
    const char* what;
    HANDLE handle;
    const char16_t* command;
    BOOL ok;
    DWORD status_or_error;
  };
  const Case cases[] = {
      {"a port that is not a TCP/IP port", file.get(), u"IPAddress", TRUE, ERROR_INVALID_PARAMETER},
      {"the monitor itself has no address", monitor.get(), u"IPAddress", TRUE, ERROR_INVALID_PARAMETER},
      {"an unknown command", tcp.get(), u"GetConfigInfo", TRUE, ERROR_INVALID_FUNCTION},
      {"a printer handle", printer.get(), u"IPAddress", FALSE, ERROR_INVALID_HANDLE},
      {"a server handle", server.get(), u"IPAddress", FALSE, ERROR_INVALID_HANDLE},
      {"no handle at all", reinterpret_cast<HANDLE>(0x4321), u"IPAddress", FALSE, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE buffer[64];
    XcvResult result = Xcv(c.handle, c.command, buffer, sizeof(buffer));
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.ok ? result.status : result.error, c.status_or_error);
  }
}

}  // namespace
