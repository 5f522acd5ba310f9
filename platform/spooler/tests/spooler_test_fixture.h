// What the spooler's tests share: a machine with a name, a driver and
// queues; an owner for spooler handles; the two-call protocol; checks that a
// packed record points into its own buffer; and a child process that plays a
// role in the same machine root.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/account.h"
#include "platform/security/security.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "security_test_support.h"
#include "temp_machine_root.h"

extern char** environ;

namespace spooler_test {

using security_test::Bytes;
using security_test::kComputerName;
inline constexpr char16_t kDriverName[] = u"Norvane Fax Driver";
inline constexpr char kEventLogVariable[] = "NORVANE_TEST_PRINTER_EVENTS";

// The folder of this test program, where the test libraries are built.
inline std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

using security_test::Narrow;
using security_test::Wide;

// A DEVMODE with `extra` private bytes behind the public part, each byte
// telling its own offset, so a copy that drops or moves bytes shows.
inline Bytes MakeDevMode(const std::u16string& device, WORD extra, SHORT paper = DMPAPER_A4) {
  Bytes bytes(sizeof(DEVMODEW) + extra);
  DEVMODEW devmode{};
  std::memcpy(devmode.dmDeviceName, device.data(), std::min<std::size_t>(device.size(), CCHDEVICENAME - 1) * 2);
  devmode.dmSpecVersion = DM_SPECVERSION;
  devmode.dmSize = sizeof(DEVMODEW);
  devmode.dmDriverExtra = extra;
  devmode.dmFields = DM_PAPERSIZE;
  devmode.dmPaperSize = paper;
  std::memcpy(bytes.data(), &devmode, sizeof(devmode));
  for (WORD i = 0; i < extra; ++i) bytes[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i * 7 + 1);
  return bytes;
}

// Resets what a test may change process-wide.
struct ProcessStateReset {
  ~ProcessStateReset() {
    platform::SetPosixAdministratorForTesting(std::nullopt);
    platform::SetWritePrinterFailureForTesting(0, 0);
    platform::SetThreadAccount(platform::ThreadAccount::kProcess);
  }
};

// A fresh machine root named THIS-PC.
class SpoolerMachine {
 public:
  SpoolerMachine() { root_.WriteMachineIni(std::string("ComputerName=") + kComputerName + "\n"); }

  const std::filesystem::path& path() const { return root_.path(); }

  // Installs the fax driver; its configuration file is `config_file` (empty:
  // a file of the driver folder that does not exist).
  void InstallDriver(const std::u16string& config_file = u"NoSuchConfig.dll") {
    std::u16string name = kDriverName;
    std::u16string environment = platform::kDriverEnvironment;
    std::u16string driver = u"Harlune.so";
    std::u16string data = u"Vantor.ini";
    std::u16string config = config_file;
    std::u16string help = u"Caddow.chm";
    std::u16string dependents = std::u16string(u"Brimlet.so") + u'\0' + u"Jaskel.so" + u'\0' + u'\0';
    std::u16string monitor;
    std::u16string datatype = u"RAW";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    info.pHelpFile = help.data();
    info.pDependentFiles = dependents.data();
    info.pMonitorName = monitor.data();
    info.pDefaultDataType = datatype.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }

  // Adds a queue and closes the handle AddPrinterW gave.
  void AddQueue(const std::u16string& name, const std::u16string& port, const Bytes& devmode = {},
                const std::u16string& server = u"") {
    HANDLE printer = Add(name, port, devmode, server);
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
  }

  static HANDLE Add(const std::u16string& name, const std::u16string& port, const Bytes& devmode = {},
                    const std::u16string& server = u"") {
    std::u16string printer_name = name;
    std::u16string port_name = port;
    std::u16string driver = kDriverName;
    std::u16string server_name = server;
    std::u16string comment = u"Fax to the office";
    std::u16string location = u"Second floor";
    Bytes devmode_copy = devmode;
    PRINTER_INFO_2W info{};
    info.pServerName = server_name.empty() ? nullptr : server_name.data();
    info.pPrinterName = printer_name.data();
    info.pPortName = port_name.data();
    info.pDriverName = driver.data();
    info.pComment = comment.data();
    info.pLocation = location.data();
    info.pDevMode = devmode_copy.empty() ? nullptr : reinterpret_cast<LPDEVMODEW>(devmode_copy.data());
    info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  }

  // Adds a TCP/IP port named IP_<host>_<port>; returns its name.
  static std::u16string AddTcpPort(const std::string& host, DWORD port) {
    std::u16string name = Wide("IP_" + host + "_" + std::to_string(port));
    EXPECT_TRUE(platform::AddStandardTcpIpPort(name, Wide(host), port)) << GetLastError();
    return name;
  }

 private:
  platform::testing::TempMachineRoot root_;
  ProcessStateReset reset_;
};

// An open spooler handle, closed when the object goes.
class Printer {
 public:
  Printer() = default;
  explicit Printer(HANDLE handle) : handle_(handle) {}
  ~Printer() { Close(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Opens `name`; DesiredAccess 0 and no DEVMODE when nothing is given.
  bool Open(const std::u16string& name, ACCESS_MASK access = 0, const Bytes* devmode = nullptr) {
    Close();
    std::u16string copy = name;
    Bytes devmode_copy = devmode ? *devmode : Bytes();
    PRINTER_DEFAULTSW defaults{nullptr, devmode ? reinterpret_cast<LPDEVMODEW>(devmode_copy.data()) : nullptr,
                               access};
    return OpenPrinterW(copy.data(), &handle_, &defaults) != FALSE;
  }
  HANDLE get() const { return handle_; }
  void Close() {
    if (handle_) ClosePrinter(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// The two-call protocol: `call(buffer, size, &needed)` first with no buffer
// (it must fail with ERROR_INSUFFICIENT_BUFFER and name a size), then into a
// buffer of exactly that size (it must succeed). An empty result means a
// step did not behave.
template <typename Call>
Bytes TwoCall(Call&& call) {
  DWORD needed = 0;
  SetLastError(ERROR_SUCCESS);
  if (call(static_cast<LPBYTE>(nullptr), DWORD{0}, &needed)) {
    ADD_FAILURE() << "the sizing call succeeded";
    return {};
  }
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
    ADD_FAILURE() << "sizing call: error " << GetLastError() << ", needed " << needed;
    return {};
  }
  Bytes buffer(needed, 0xCD);
  // One byte short must fail again, with the same size.
  DWORD again = 0;
  if (call(buffer.data(), needed - 1, &again) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || again != needed) {
    ADD_FAILURE() << "a buffer one byte short was not refused with the same size";
    return {};
  }
  DWORD written = 0;
  if (!call(buffer.data(), needed, &written)) {
    ADD_FAILURE() << "the second call failed: " << GetLastError();
    return {};
  }
  return buffer;
}

// True when [pointer, pointer + bytes) lies inside `buffer`.
inline bool Inside(const void* pointer, const Bytes& buffer, std::size_t bytes = 1) {
  auto at = reinterpret_cast<std::uintptr_t>(pointer);
  auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  return at >= begin && at + bytes <= begin + buffer.size();
}

// True when the zero-terminated string lies wholly inside `buffer`.
inline bool StringInside(LPCWSTR text, const Bytes& buffer) {
  if (!Inside(text, buffer, sizeof(WCHAR))) return false;
  auto end = reinterpret_cast<const BYTE*>(buffer.data() + buffer.size());
  for (const WCHAR* c = text; reinterpret_cast<const BYTE*>(c + 1) <= end; ++c) {
    if (*c == 0) return true;
  }
  return false;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// SIDs and ACLs as the security tests build and read them.
using security_test::BuildAcl;
using security_test::Entry;
using security_test::ReadAcl;
using security_test::SidFromText;
using security_test::SidText;

using platform::testing::ChildProcess;

}  // namespace spooler_test
