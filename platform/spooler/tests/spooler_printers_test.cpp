// Printers, ports and drivers: adding them, reading them back through the
// two-call protocol, and the printer events their drivers get.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/machine_root.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "spooler_test_fixture.h"

namespace {

using spooler_test::Bytes;
using spooler_test::Inside;
using spooler_test::Narrow;
using spooler_test::Printer;
using spooler_test::SpoolerMachine;
using spooler_test::StringInside;
using spooler_test::TwoCall;
using spooler_test::Wide;

Bytes GetPrinterInfo(HANDLE printer, DWORD level) {
  return TwoCall([&](LPBYTE buffer, DWORD size, LPDWORD needed) { return GetPrinterW(printer, level, buffer, size, needed); });
}

const PRINTER_INFO_2W& Info2(const Bytes& buffer) { return *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data()); }

// The names of a multi-sz that lies inside `buffer`.
std::vector<std::string> MultiSz(LPCWSTR list, const Bytes& buffer) {
  std::vector<std::string> names;
  for (LPCWSTR name = list; StringInside(name, buffer) && *name; name += platform::WideLength(name) + 1) {
    names.push_back(Narrow(name));
  }
  return names;
}

std::string DriverFile(const std::string& name) {
  return (platform::MachineRoot() / "drivers" / name).string();
}

// ---------------------------------------------------------------------------
// Drivers.

TEST(SpoolerDrivers, DriverFilesReadBackAsFullPathsOfTheDriverFolder) {
  SpoolerMachine machine;
  machine.InstallDriver(u"/opt/elsewhere/Caddow.so");
  machine.AddQueue(u"Fax", platform::kFilePortName);
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax"));

  Bytes level3 = TwoCall([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer.get(), nullptr, 3, buffer, size, needed);
  });
  ASSERT_FALSE(level3.empty());
  const auto& info = *reinterpret_cast<const DRIVER_INFO_3W*>(level3.data());
  struct Field {
    const char* what;
    LPCWSTR text;
    std::string expected;
  };
  const Field fields[] = {
      {"name", info.pName, Narrow(spooler_test::kDriverName)},
      {"environment", info.pEnvironment, "Windows x64"},
      {"driver", info.pDriverPath, DriverFile("Harlune.so")},
      {"data file", info.pDataFile, DriverFile("Vantor.ini")},
      {"config file (a full path stays)", info.pConfigFile, "/opt/elsewhere/Caddow.so"},
      {"help file", info.pHelpFile, DriverFile("Caddow.chm")},
      {"monitor", info.pMonitorName, ""},
      {"default datatype", info.pDefaultDataType, "RAW"},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.what);
    ASSERT_TRUE(StringInside(field.text, level3));
    EXPECT_EQ(Narrow(field.text), field.expected);
  }
  EXPECT_EQ(info.cVersion, 3u);
  EXPECT_EQ(MultiSz(info.pDependentFiles, level3),
            (std::vector<std::string>{DriverFile("Brimlet.so"), DriverFile("Jaskel.so")}));

  Bytes level2 = TwoCall([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer.get(), const_cast<LPWSTR>(u"Windows x64"), 2, buffer, size, needed);
  });
  ASSERT_FALSE(level2.empty());
  const auto& short_info = *reinterpret_cast<const DRIVER_INFO_2W*>(level2.data());
  ASSERT_TRUE(StringInside(short_info.pDriverPath, level2));
  EXPECT_EQ(Narrow(short_info.pDriverPath), DriverFile("Harlune.so"));
  EXPECT_LT(level2.size(), level3.size());
}

TEST(SpoolerDrivers, RefusesOtherEnvironmentsLevelsAndHandles) {
  SpoolerMachine machine;
  machine.InstallDriver();
  machine.AddQueue(u"Fax", platform::kFilePortName);
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax"));
  Printer server;
  ASSERT_TRUE(server.Open(u""));
  struct Case {
    const char* what;
    HANDLE handle;
    const char16_t* environment;
    DWORD level;
    DWORD error;
  };
  const Case cases[] = {
      {"another environment", printer.get(), u"Windows NT x86", 3, ERROR_UNKNOWN_PRINTER_DRIVER},
      {"level 1", printer.get(), nullptr, 1, ERROR_INVALID_LEVEL},
      {"a server handle", server.get(), nullptr, 3, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD needed = 0;
    std::u16string environment = c.environment ? c.environment : u"";
    EXPECT_FALSE(GetPrinterDriverW(c.handle, c.environment ? environment.data() : nullptr, c.level, nullptr, 0,
                                   &needed));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// ---------------------------------------------------------------------------
// Ports.

TEST(SpoolerPorts, EnumPortsListsFileFirstThenEveryAddedPort) {
  SpoolerMachine machine;
  std::u16string tcp = SpoolerMachine::AddTcpPort("192.0.2.7", 9100);
  std::u16string file = platform::FromPath(machine.path() / "fax-out.prn");
  ASSERT_TRUE(platform::AddLocalPort(file));

  const char16_t* servers[] = {nullptr, u"", u"\\\\THIS-PC", u"\\\\this-pc"};
  for (const char16_t* server : servers) {
    SCOPED_TRACE(server ? Narrow(server) : "null");
    std::u16string name = server ? server : u"";
    DWORD returned = 0;
    Bytes ports = TwoCall([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
      return EnumPortsW(server ? name.data() : nullptr, 2, buffer, size, needed, &returned);
    });
    ASSERT_EQ(returned, 3u);
    const auto* info = reinterpret_cast<const PORT_INFO_2W*>(ports.data());
    struct Expected {
      std::string name;
      const char* monitor;
      const char* description;
    };
    const Expected expected[] = {
        {"FILE:", "Local Port", "Local Port"},
        {Narrow(tcp.c_str()), "TCPMON.DLL", "Standard TCP/IP Port"},
        {Narrow(file.c_str()), "Local Port", "Local Port"},
    };
    for (DWORD i = 0; i < returned; ++i) {
      SCOPED_TRACE(expected[i].name);
      ASSERT_TRUE(StringInside(info[i].pPortName, ports));
      ASSERT_TRUE(StringInside(info[i].pMonitorName, ports));
      ASSERT_TRUE(StringInside(info[i].pDescription, ports));
      EXPECT_EQ(Narrow(info[i].pPortName), expected[i].name);
      EXPECT_EQ(Narrow(info[i].pMonitorName), expected[i].monitor);
      EXPECT_EQ(Narrow(info[i].pDescription), expected[i].description);
      EXPECT_TRUE(info[i].fPortType & PORT_TYPE_WRITE);
    }
  }

  DWORD needed = 0;
  DWORD returned = 7;
  EXPECT_FALSE(EnumPortsW(const_cast<LPWSTR>(u"\\\\OTHER-PC"), 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(returned, 0u);

  Bytes level1 = TwoCall([&](LPBYTE buffer, DWORD size, LPDWORD needed_bytes) {
    return EnumPortsW(nullptr, 1, buffer, size, needed_bytes, &returned);
  });
  ASSERT_EQ(returned, 3u);
  const auto* names = reinterpret_cast<const PORT_INFO_1W*>(level1.data());
  EXPECT_EQ(Narrow(names[1].pName), Narrow(tcp.c_str()));
}

TEST(SpoolerPorts, PortAdministrationRefusesWhatCannotBe) {
  SpoolerMachine machine;
  machine.InstallDriver();
  std::u16string tcp = SpoolerMachine::AddTcpPort("192.0.2.7", 9100);
  machine.AddQueue(u"Fax", tcp);
  // Each call runs in its row, so that its own last error is read.
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;  // ERROR_SUCCESS: the call succeeds
  };
  const Case cases[] = {
      {"an empty name", [] { return platform::AddStandardTcpIpPort(u"", u"host", 9100); }, ERROR_INVALID_PARAMETER},
      {"an empty host", [] { return platform::AddStandardTcpIpPort(u"IP_x", u"", 9100); }, ERROR_INVALID_PARAMETER},
      {"port 0", [] { return platform::AddStandardTcpIpPort(u"IP_x", u"host", 0); }, ERROR_INVALID_PARAMETER},
      {"port 65536", [] { return platform::AddStandardTcpIpPort(u"IP_x", u"host", 65536); }, ERROR_INVALID_PARAMETER},
      {"a name with a comma", [] { return platform::AddStandardTcpIpPort(u"IP,x", u"host", 9100); },
       ERROR_INVALID_PARAMETER},
      {"the same name in other case", [&] { return platform::AddStandardTcpIpPort(platform::ToLower(tcp), u"h", 1); },
       ERROR_ALREADY_EXISTS},
      {"an absolute file port", [] { return platform::AddLocalPort(u"/tmp/fax.prn"); }, ERROR_SUCCESS},
      {"the same file port again", [] { return platform::AddLocalPort(u"/tmp/fax.prn"); }, ERROR_ALREADY_EXISTS},
      {"a relative file port", [] { return platform::AddLocalPort(u"relative.prn"); }, ERROR_INVALID_NAME},
      {"a port nobody added", [] { return platform::DeletePortByName(u"IP_nowhere"); }, ERROR_UNKNOWN_PORT},
      {"the FILE: port", [] { return platform::DeletePortByName(u"file:"); }, ERROR_ACCESS_DENIED},
      {"a port in use", [&] { return platform::DeletePortByName(tcp); }, ERROR_BUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(ERROR_SUCCESS);
    BOOL result = c.call();
    if (c.error == ERROR_SUCCESS) {
      EXPECT_TRUE(result) << GetLastError();
    } else {
      EXPECT_FALSE(result);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }

  // Once no printer uses it, it goes.
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax", PRINTER_ALL_ACCESS));
  ASSERT_TRUE(DeletePrinter(printer.get()));
  EXPECT_TRUE(platform::DeletePortByName(tcp)) << GetLastError();
  EXPECT_FALSE(platform::DeletePortByName(tcp));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
}

// ---------------------------------------------------------------------------
// Printers.

TEST(SpoolerPrinters, GetPrinterPacksEveryPartInsideTheCallersBuffer) {
  SpoolerMachine machine;
  machine.InstallDriver();
  std::u16string port = SpoolerMachine::AddTcpPort("192.0.2.7", 9100);
  Bytes devmode = spooler_test::MakeDevMode(u"Fax", 4876);
  machine.AddQueue(u"Fax", port, devmode);
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax", PRINTER_ALL_ACCESS));

  Bytes buffer = GetPrinterInfo(printer.get(), 2);
  ASSERT_FALSE(buffer.empty());
  const PRINTER_INFO_2W& info = Info2(buffer);
  struct Field {
    const char* what;
    LPCWSTR text;
    const char* expected;
  };
  const Field fields[] = {
      {"name", info.pPrinterName, "Fax"},
      {"port", info.pPortName, "IP_192.0.2.7_9100"},
      {"driver", info.pDriverName, "Norvane Fax Driver"},
      {"comment", info.pComment, "Fax to the office"},
      {"location", info.pLocation, "Second floor"},
      {"print processor", info.pPrintProcessor, "winprint"},
      {"datatype", info.pDatatype, "RAW"},
      {"share", info.pShareName, ""},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.what);
    ASSERT_TRUE(StringInside(field.text, buffer));
    EXPECT_EQ(Narrow(field.text), field.expected);
  }
  EXPECT_EQ(info.pServerName, nullptr) << "a local queue has no server";
  EXPECT_EQ(info.Attributes, PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_EQ(info.cJobs, 0u);

  // The DEVMODE comes back whole: public part and private bytes.
  ASSERT_TRUE(Inside(info.pDevMode, buffer, devmode.size()));
  EXPECT_EQ(std::memcmp(info.pDevMode, devmode.data(), devmode.size()), 0);

  // The descriptor is a self-relative one owned by SYSTEM, inside the buffer.
  ASSERT_TRUE(Inside(info.pSecurityDescriptor, buffer, sizeof(SECURITY_DESCRIPTOR_RELATIVE)));
  SECURITY_DESCRIPTOR_RELATIVE header{};
  std::memcpy(&header, info.pSecurityDescriptor, sizeof(header));
  EXPECT_TRUE(header.Control & SE_SELF_RELATIVE);
  EXPECT_TRUE(header.Control & SE_DACL_PRESENT);
  const BYTE* owner = static_cast<const BYTE*>(info.pSecurityDescriptor) + header.Owner;
  ASSERT_TRUE(Inside(owner, buffer, 12));
  LPWSTR owner_text = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(const_cast<BYTE*>(owner), &owner_text));
  EXPECT_EQ(Narrow(owner_text), "S-1-5-18");
  LocalFree(owner_text);
  ASSERT_TRUE(Inside(static_cast<const BYTE*>(info.pSecurityDescriptor) + header.Dacl, buffer, sizeof(ACL)));

  Bytes level4 = GetPrinterInfo(printer.get(), 4);
  ASSERT_FALSE(level4.empty());
  const auto& short_info = *reinterpret_cast<const PRINTER_INFO_4W*>(level4.data());
  ASSERT_TRUE(StringInside(short_info.pPrinterName, level4));
  EXPECT_EQ(Narrow(short_info.pPrinterName), "Fax");
  EXPECT_EQ(short_info.pServerName, nullptr);
  EXPECT_EQ(short_info.Attributes, info.Attributes);

  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer.get(), 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  Bytes some(16);
  EXPECT_FALSE(GetPrinterW(printer.get(), 2, nullptr, 16, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
}

TEST(SpoolerPrinters, TheDescriptorNeedsReadControl) {
  SpoolerMachine machine;
  machine.InstallDriver();
  machine.AddQueue(u"Fax", platform::kFilePortName);
  Printer use_only;
  ASSERT_TRUE(use_only.Open(u"Fax", PRINTER_ACCESS_USE));
  Bytes buffer = GetPrinterInfo(use_only.get(), 2);
  ASSERT_FALSE(buffer.empty());
  EXPECT_EQ(Info2(buffer).pSecurityDescriptor, nullptr);
  EXPECT_EQ(Narrow(Info2(buffer).pPrinterName), "Fax");
}

TEST(SpoolerPrinters, ConnectionsCarryTheirServer) {
  SpoolerMachine machine;
  machine.InstallDriver();
  machine.AddQueue(u"Fax", platform::kFilePortName);
  machine.AddQueue(u"Fax", u"IP_10.0.0.9", {}, u"\\\\FAXSRV");
  machine.AddQueue(u"\\\\OFFICE\\Fax", u"LPT1:");

  struct Case {
    const char16_t* open_as;
    const char* name;
    const char* server;
    DWORD attributes;
  };
  constexpr Case cases[] = {
      {u"Fax", "Fax", nullptr, PRINTER_ATTRIBUTE_LOCAL},
      {u"\\\\faxsrv\\FAX", "\\\\FAXSRV\\Fax", "\\\\FAXSRV", PRINTER_ATTRIBUTE_NETWORK},
      {u"\\\\OFFICE\\fax", "\\\\OFFICE\\Fax", "\\\\OFFICE", PRINTER_ATTRIBUTE_NETWORK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.open_as));
    Printer printer;
    ASSERT_TRUE(printer.Open(c.open_as)) << GetLastError();
    Bytes buffer = GetPrinterInfo(printer.get(), 2);
    ASSERT_FALSE(buffer.empty());
    const PRINTER_INFO_2W& info = Info2(buffer);
    EXPECT_EQ(Narrow(info.pPrinterName), c.name);
    if (c.server) {
      ASSERT_TRUE(StringInside(info.pServerName, buffer));
      EXPECT_EQ(Narrow(info.pServerName), c.server);
    } else {
      EXPECT_EQ(info.pServerName, nullptr);
    }
    EXPECT_EQ(info.Attributes & (PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK), c.attributes);
  }
}

TEST(SpoolerPrinters, AddPrinterRefusesWhatCannotBeAQueue) {
  SpoolerMachine machine;
  machine.InstallDriver();
  machine.AddQueue(u"Fax", platform::kFilePortName);
  struct Case {
    const char* what;
    const char16_t* name;
    const char16_t* port;
    const char16_t* driver;
    DWORD error;
  };
  constexpr Case cases[] = {
      {"the same name in other case", u"FAX", u"FILE:", spooler_test::kDriverName, ERROR_PRINTER_ALREADY_EXISTS},
      {"an unknown driver", u"Other", u"FILE:", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
      {"an unknown port", u"Other", u"IP_nowhere", spooler_test::kDriverName, ERROR_UNKNOWN_PORT},
      {"no port", u"Other", u"", spooler_test::kDriverName, ERROR_UNKNOWN_PORT},
      {"a comma in the name", u"Fax,Other", u"FILE:", spooler_test::kDriverName, ERROR_INVALID_PRINTER_NAME},
      {"an empty name", u"", u"FILE:", spooler_test::kDriverName, ERROR_INVALID_PRINTER_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string name = c.name, port = c.port, driver = c.driver;
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }

  std::u16string name = u"Other", port = u"FILE:", driver = spooler_test::kDriverName;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  EXPECT_EQ(AddPrinterW(nullptr, 1, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_EQ(AddPrinterW(const_cast<LPWSTR>(u"\\\\OTHER-PC"), 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  HANDLE added = AddPrinterW(const_cast<LPWSTR>(u"\\\\this-pc"), 2, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(added, nullptr) << GetLastError();
  ClosePrinter(added);
}

TEST(SpoolerPrinters, SetPrinterWritesTheSettableFields) {
  SpoolerMachine machine;
  machine.InstallDriver();
  std::u16string port = SpoolerMachine::AddTcpPort("192.0.2.7", 9100);
  machine.AddQueue(u"Fax", platform::kFilePortName, spooler_test::MakeDevMode(u"Fax", 16));
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax", PRINTER_ALL_ACCESS));

  Bytes buffer = GetPrinterInfo(printer.get(), 2);
  ASSERT_FALSE(buffer.empty());
  PRINTER_INFO_2W info = Info2(buffer);
  std::u16string comment = u"Moved", location = u"Basement", share = u"FAX1";
  Bytes devmode = spooler_test::MakeDevMode(u"Fax", 4876, DMPAPER_LETTER);
  info.pPortName = port.data();
  info.pComment = comment.data();
  info.pLocation = location.data();
  info.pShareName = share.data();
  info.pDevMode = reinterpret_cast<LPDEVMODEW>(devmode.data());
  info.Attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;  // a local queue stays local
  ASSERT_TRUE(SetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();

  Bytes after = GetPrinterInfo(printer.get(), 2);
  ASSERT_FALSE(after.empty());
  const PRINTER_INFO_2W& changed = Info2(after);
  EXPECT_EQ(Narrow(changed.pPortName), "IP_192.0.2.7_9100");
  EXPECT_EQ(Narrow(changed.pComment), "Moved");
  EXPECT_EQ(Narrow(changed.pLocation), "Basement");
  EXPECT_EQ(Narrow(changed.pShareName), "FAX1");
  EXPECT_EQ(changed.Attributes, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_LOCAL);
  ASSERT_TRUE(Inside(changed.pDevMode, after, devmode.size()));
  EXPECT_EQ(std::memcmp(changed.pDevMode, devmode.data(), devmode.size()), 0);

  // No DEVMODE keeps the one there; a bad port changes nothing.
  PRINTER_INFO_2W again = changed;
  again.pDevMode = nullptr;
  std::u16string bad_port = u"IP_nowhere";
  again.pPortName = bad_port.data();
  EXPECT_FALSE(SetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(&again), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  again.pPortName = changed.pPortName;
  std::u16string other_comment = u"Again";
  again.pComment = other_comment.data();
  ASSERT_TRUE(SetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(&again), 0));
  Bytes last = GetPrinterInfo(printer.get(), 2);
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(Narrow(Info2(last).pComment), "Again");
  EXPECT_EQ(Narrow(Info2(last).pPortName), "IP_192.0.2.7_9100");
  ASSERT_TRUE(Inside(Info2(last).pDevMode, last, devmode.size()));
  EXPECT_EQ(std::memcmp(Info2(last).pDevMode, devmode.data(), devmode.size()), 0);

  struct Case {
    const char* what;
    ACCESS_MASK access;
    DWORD level;
    DWORD command;
    DWORD error;
  };
  constexpr Case refusals[] = {
      {"a handle for use only", PRINTER_ACCESS_USE, 2, 0, ERROR_ACCESS_DENIED},
      {"level 0 commands", PRINTER_ALL_ACCESS, 0, 1, ERROR_INVALID_LEVEL},
      {"a command with level 2", PRINTER_ALL_ACCESS, 2, 1, ERROR_INVALID_PRINTER_COMMAND},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    Printer other;
    ASSERT_TRUE(other.Open(u"Fax", c.access));
    EXPECT_FALSE(SetPrinterW(other.get(), c.level, reinterpret_cast<LPBYTE>(&again), c.command));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(SpoolerPrinters, EnumPrintersListsLocalQueuesAndConnectionsApart) {
  SpoolerMachine machine;
  machine.InstallDriver();
  machine.AddQueue(u"Fax A", platform::kFilePortName, spooler_test::MakeDevMode(u"Fax A", 100));
  machine.AddQueue(u"Fax B", platform::kFilePortName);
  machine.AddQueue(u"Fax C", u"IP_x", {}, u"FAXSRV");
  struct Case {
    DWORD flags;
    DWORD level;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {PRINTER_ENUM_LOCAL, 2, {"Fax A", "Fax B"}},
      {PRINTER_ENUM_LOCAL, 4, {"Fax A", "Fax B"}},
      {PRINTER_ENUM_CONNECTIONS, 2, {"\\\\FAXSRV\\Fax C"}},
      {PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, 4, {"Fax A", "Fax B", "\\\\FAXSRV\\Fax C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " level " + std::to_string(c.level));
    DWORD returned = 0;
    Bytes buffer = TwoCall([&](LPBYTE out, DWORD size, LPDWORD needed) {
      return EnumPrintersW(c.flags, nullptr, c.level, out, size, needed, &returned);
    });
    ASSERT_EQ(returned, c.names.size());
    for (DWORD i = 0; i < returned; ++i) {
      LPCWSTR name = c.level == 2 ? reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())[i].pPrinterName
                                  : reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data())[i].pPrinterName;
      ASSERT_TRUE(StringInside(name, buffer));
      EXPECT_EQ(Narrow(name), c.names[i]);
    }
    if (c.level == 2 && (c.flags & PRINTER_ENUM_LOCAL)) {
      const auto* first = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
      ASSERT_TRUE(Inside(first->pDevMode, buffer, sizeof(DEVMODEW) + 100));
      EXPECT_EQ(first->pDevMode->dmDriverExtra, 100);
    }
  }
  DWORD needed = 0, returned = 5;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_EQ(returned, 0u);
}

// ---------------------------------------------------------------------------
// Printer events.

class EventLog {
 public:
  explicit EventLog(const SpoolerMachine& machine) : path_(machine.path() / "events.log") {
    ::setenv(spooler_test::kEventLogVariable, path_.c_str(), 1);
  }
  ~EventLog() { ::unsetenv(spooler_test::kEventLogVariable); }
  std::string Take() {
    std::string text = spooler_test::ReadFile(path_);
    std::filesystem::remove(path_);
    return text;
  }

 private:
  std::filesystem::path path_;
};

std::u16string TestDriverPath() { return platform::FromPath(spooler_test::ProgramFolder() / "TestPrinterDriver.so"); }

TEST(SpoolerPrinterEvents, AddFiresInitializeAndDeleteFiresDeleteWhileThePrinterExists) {
  SpoolerMachine machine;
  EventLog log(machine);
  machine.InstallDriver(TestDriverPath());
  std::u16string port = SpoolerMachine::AddTcpPort("192.0.2.7", 9100);
  struct Case {
    const char* what;
    const char16_t* server;
    const char* added;
    const char* deleted;
  };
  constexpr Case cases[] = {
      {"a local queue", u"", "3 1 Fax\nport IP_192.0.2.7_9100\n", "4 1 Fax\nport IP_192.0.2.7_9100\n"},
      {"a connection", u"FAXSRV", "1 1 \\\\FAXSRV\\Fax\nport IP_192.0.2.7_9100\n",
       "2 1 \\\\FAXSRV\\Fax\nport IP_192.0.2.7_9100\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE added = SpoolerMachine::Add(u"Fax", port, {}, c.server);
    ASSERT_NE(added, nullptr) << GetLastError();
    EXPECT_EQ(log.Take(), c.added);
    ASSERT_TRUE(DeletePrinter(added)) << GetLastError();
    EXPECT_EQ(log.Take(), c.deleted);

    // The printer is gone: by name, and through the handle that deleted it.
    Printer gone;
    EXPECT_FALSE(gone.Open(std::u16string(*c.server ? u"\\\\FAXSRV\\Fax" : u"Fax")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(added, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(ClosePrinter(added));
  }
}

TEST(SpoolerPrinterEvents, ADriverWithoutAConfigurationLibraryIsNoError) {
  SpoolerMachine machine;
  EventLog log(machine);
  const std::u16string configs[] = {u"NoSuchConfig.dll", u"",
                                    platform::FromPath(spooler_test::ProgramFolder() / "TestAttach.so")};
  for (const std::u16string& config : configs) {
    SCOPED_TRACE(Narrow(config.c_str()));
    machine.InstallDriver(config);
    HANDLE added = SpoolerMachine::Add(u"Fax", platform::kFilePortName);
    ASSERT_NE(added, nullptr) << GetLastError();
    EXPECT_TRUE(DeletePrinter(added)) << GetLastError();
    ClosePrinter(added);
    EXPECT_EQ(log.Take(), "");
  }
}

}  // namespace
