#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/kernel/process.h"
#include "platform/kernel/sync.h"
#include "platform/registry.h"
#include "printer_store.h"
#include "temp_machine_root.h"

namespace caddow {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kMonitorKey[] = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Norvane Velnet Port Monitor";

TEST(PortMonitorBrowser, TheRecordedProcessIsEnded) {
  platform::testing::TempMachineRoot root;
  EXPECT_FALSE(EndPortMonitorBrowser()) << "no monitor key: nothing to end";

  std::u16string command = u"/bin/sleep 60";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
  CloseHandle(started.hThread);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD id = started.dwProcessId;
  RegSetValueExW(key, u"FaxIeExecProcessID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof(id));
  RegCloseKey(key);

  EXPECT_TRUE(EndPortMonitorBrowser());
  EXPECT_EQ(WaitForSingleObject(started.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(started.hProcess, &code);
  EXPECT_EQ(code, 0u) << "ended with exit code 0";
  CloseHandle(started.hProcess);
}

TEST(Lindrey, StartsForUsersButNotForTheSystemAccount) {
  platform::testing::TempMachineRoot root;
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  ASSERT_TRUE(drivers);
  fs::path marker = root.path() / "lindrey-ran";
  fs::path program = *drivers / "Lindrey";
  std::ofstream(program) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);

  platform::ThreadAccount previous = platform::SetThreadAccount(platform::ThreadAccount::kLocalSystem);
  StartLindrey();
  platform::SetThreadAccount(previous);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(marker)) << "the spooler's own query starts nothing";

  StartLindrey();
  for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(marker));
}

}  // namespace
}  // namespace caddow
