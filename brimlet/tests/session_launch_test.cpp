#include "session_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "brimlet/utilities.h"
#include "launch_test_support.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/session/session.h"
#include "platform/session/token.h"
#include "temp_machine_root.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using platform::testing::IdentityProbeArgument;
using platform::testing::ScopedSystemAccount;

// The layer answers for "kernel32.dll" and "wtsapi32.dll" itself once its
// table of system library names lists them; until then (and harmlessly
// after) the test machine's driver folder holds links of those names to the
// layer, which load the very same module.
void MapSystemLibrariesIntoDriverFolder() {
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  ASSERT_TRUE(drivers);
  WCHAR layer[1024] = {};
  HMODULE module = platform::GetModuleOfAddress(reinterpret_cast<const void*>(&WTSQueryUserToken));
  ASSERT_GT(GetModuleFileNameW(module, layer, 1024), 0u);
  for (const char* name : {"kernel32.so", "wtsapi32.so"}) fs::create_symlink(platform::ToPath(layer), *drivers / name);
}

// The command line that starts the identity probe, with `tail` after its
// report argument as it is written.
std::u16string ProbeCommandLine(const fs::path& report, std::u16string_view tail = u"") {
  std::vector<std::u16string> argv{platform::Utf8ToUtf16(platform::testing::SelfPath()),
                                   platform::Utf8ToUtf16(IdentityProbeArgument(report))};
  std::u16string line = *platform::BuildCommandLine(argv);
  if (!tail.empty()) line += u" " + std::u16string(tail);
  return line;
}

// Starts the probe with LaunchProcess_0, waits for it through the handle it
// hands out and returns its report; nullopt (with a failure) when it did
// not run as a probe does.
std::optional<platform::testing::IdentityReport> LaunchAndWait(const fs::path& report, std::u16string_view tail = u"") {
  std::u16string command = ProbeCommandLine(report, tail);
  HANDLE process = reinterpret_cast<HANDLE>(1);
  if (!LaunchProcess_0(command.data(), &process)) {
    ADD_FAILURE() << "LaunchProcess_0 failed: " << GetLastError();
    EXPECT_EQ(process, nullptr);
    return std::nullopt;
  }
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
  DWORD exit_code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &exit_code));
  EXPECT_EQ(exit_code, static_cast<DWORD>(platform::testing::kIdentityProbeExitCode));
  EXPECT_TRUE(CloseHandle(process));
  return platform::testing::ReadIdentityReport(report);
}

// Whether the calling thread still impersonates (it must not after a launch).
bool ThreadImpersonates() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) return false;
  CloseHandle(token);
  return true;
}

class OsVersionScope {
 public:
  explicit OsVersionScope(std::optional<OsVersion> version) { testing::SetOsVersionForTesting(version); }
  ~OsVersionScope() { testing::ResetOsVersionForTesting(); }
};

TEST(GetOSVer, ClassesFollowTheVersionNumbers) {
  struct Case {
    std::optional<OsVersion> version;
    OsClass os_class;
    std::u16string_view word;
  };
  const Case cases[] = {
      {std::nullopt, OsClass::kUnknown, u"?"},  {OsVersion{4, 10}, OsClass::kUnknown, u"?"},
      {OsVersion{5, 0}, OsClass::kWindows2000, u"W2K"}, {OsVersion{5, 1}, OsClass::kXp, u"XP"},
      {OsVersion{5, 2}, OsClass::kXp, u"XP"},   {OsVersion{6, 0}, OsClass::kVista, u"VISTA"},
      {OsVersion{6, 3}, OsClass::kVista, u"VISTA"}, {OsVersion{7, 0}, OsClass::kNewer, u"New OS"},
      {OsVersion{10, 0}, OsClass::kNewer, u"New OS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? std::to_string(c.version->major) + "." + std::to_string(c.version->minor) : "unread");
    OsClassInfo info = ClassifyOsVersion(c.version);
    EXPECT_EQ(info.os_class, c.os_class);
    EXPECT_EQ(info.log_word, c.word);
    OsVersionScope scope(c.version);
    EXPECT_EQ(GetOSVer(), c.os_class);
  }
  EXPECT_EQ(GetOSVer(), OsClass::kNewer);  // this system answers as NT 10.0
}

TEST(LaunchProcess0, StartsTheProgramAsTheCallerWithItsOwnEnvironment) {
  platform::testing::TempMachineRoot root;
  platform::testing::ProbeFolder folder;
  platform::testing::ScopedEnvironmentVariable marker("NORVANE_TEST_MARKER", "the caller's");
  fs::path report = folder.Report("user");
  auto probe = LaunchAndWait(report);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->uid, ::getuid());
  EXPECT_EQ(probe->Env("NORVANE_TEST_MARKER"), "the caller's");
  EXPECT_EQ(probe->Env("NORVANE_ROOT"), root.path().string());
  std::error_code ec;
  EXPECT_EQ(probe->cwd, fs::current_path(ec).string());  // the caller's current folder
  EXPECT_FALSE(ThreadImpersonates());
}

TEST(LaunchProcess0, QuotedArgumentsReachTheProgramExactly) {
  platform::testing::TempMachineRoot root;
  platform::testing::ProbeFolder folder;
  struct Case {
    std::u16string_view tail;  // as written after the probe's own arguments
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {u"plain \"two words\"", {"plain", "two words"}},
      {u"a\\\"b \"c\\\"d\"", {"a\"b", "c\"d"}},
      {u"\"ends in\\\\\" next", {"ends in\\", "next"}},
      {u"back\\slash \"\"", {"back\\slash", ""}},
      {u"\"; rm -rf x\" $HOME `id`", {"; rm -rf x", "$HOME", "`id`"}},  // no shell reads them
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.tail));
    fs::path report = folder.Report("args" + std::to_string(index++));
    auto probe = LaunchAndWait(report, c.tail);
    ASSERT_TRUE(probe);
    std::vector<std::string> expected{platform::testing::SelfPath(), IdentityProbeArgument(report)};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(probe->argv, expected);
  }
}

TEST(LaunchProcess, WithoutWaitReturnsWhileTheProgramStillRuns) {
  platform::testing::TempMachineRoot root;
  platform::testing::ProbeFolder folder;
  fs::path report = folder.Report("nowait");
  std::u16string command = ProbeCommandLine(report, u"--probe-wait");
  ASSERT_TRUE(LaunchProcess(command.data(), FALSE));
  // The probe holds its report back until it is released: a launch that
  // waited for its end would never have come back.
  EXPECT_FALSE(fs::exists(report));
  platform::testing::ReleaseIdentityProbe(report);
  EXPECT_TRUE(platform::testing::WaitForIdentityReport(report));
}

TEST(LaunchProcess, WithWaitReturnsAfterTheProgramEnded) {
  platform::testing::TempMachineRoot root;
  platform::testing::ProbeFolder folder;
  fs::path report = folder.Report("wait");
  std::u16string command = ProbeCommandLine(report);
  ASSERT_TRUE(LaunchProcess(command.data(), TRUE));
  // The probe writes its report as the last thing before it exits.
  EXPECT_TRUE(fs::exists(report));
}

TEST(LaunchProcess, FailsWhenNothingCanStart) {
  platform::testing::TempMachineRoot root;
  WCHAR missing[] = u"/no/such/program --x";
  EXPECT_FALSE(LaunchProcess(missing, TRUE));
  EXPECT_FALSE(LaunchProcess(missing, FALSE));
  HANDLE process = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(LaunchProcess_0(missing, &process));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(process, nullptr);
  process = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(LaunchProcess_0(nullptr, &process));
  EXPECT_EQ(process, nullptr);
  EXPECT_FALSE(LaunchProcess_0(missing, nullptr));
  EXPECT_FALSE(LaunchProcess(nullptr, FALSE));
}

TEST(LaunchProcess0, OnlyVersionFiveZeroTakesTheExplorerPathWhichFailsHere) {
  platform::testing::TempMachineRoot root;
  platform::testing::ProbeFolder folder;
  struct Case {
    std::optional<OsVersion> version;
    bool starts;
  };
  const Case cases[] = {
      {std::nullopt, true},       // unreadable: the later path
      {OsVersion{4, 0}, true},    // older than 5: the later path too
      {OsVersion{5, 0}, false},   // explorer.exe's token: there is no explorer.exe
      {OsVersion{5, 1}, true},
      {OsVersion{6, 1}, true},
      {OsVersion{10, 0}, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    OsVersionScope scope(c.version);
    fs::path report = folder.Report("os" + std::to_string(index++));
    std::u16string command = ProbeCommandLine(report);
    HANDLE process = reinterpret_cast<HANDLE>(1);
    BOOL started = LaunchProcess_0(command.data(), &process);
    EXPECT_EQ(started != FALSE, c.starts);
    EXPECT_FALSE(ThreadImpersonates());
    if (!started) {
      EXPECT_EQ(process, nullptr);
      EXPECT_FALSE(LaunchProcess(command.data(), TRUE));
      EXPECT_FALSE(fs::exists(report));
      continue;
    }
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_TRUE(fs::exists(report));
  }
}

// ---- As the local system account ----

TEST(LaunchProcess0, SystemAccountStartsTheProgramAsTheConsoleUser) {
  if (!platform::testing::CanAddUsers()) GTEST_SKIP() << "needs root and useradd";
  platform::testing::TemporaryUser user;
  ASSERT_TRUE(user.made());
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("ConsoleUser=" + user.entry().name + "\n");
  MapSystemLibrariesIntoDriverFolder();
  platform::testing::ProbeFolder folder;
  ScopedSystemAccount account;
  platform::testing::ScopedEnvironmentVariable marker("NORVANE_TEST_MARKER", "the service's");

  auto probe = LaunchAndWait(folder.Report("console"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->uid, user.entry().uid);
  EXPECT_EQ(probe->gid, user.entry().gid);
  EXPECT_EQ(probe->groups, std::vector<gid_t>{user.entry().gid});
  EXPECT_EQ(probe->Env("HOME"), user.entry().home);
  EXPECT_EQ(probe->Env("USER"), user.entry().name);
  EXPECT_EQ(probe->Env("LOGNAME"), user.entry().name);
  EXPECT_EQ(probe->Env("SHELL"), user.entry().shell);
  EXPECT_EQ(probe->Env("NORVANE_ROOT"), root.path().string());
  // The user's own environment: nothing of the service's.
  EXPECT_EQ(probe->Env("NORVANE_TEST_MARKER"), std::nullopt);
  EXPECT_EQ(probe->Env("NORVANE_ACCOUNT"), std::nullopt);
  EXPECT_FALSE(ThreadImpersonates());
}

TEST(LaunchProcess0, SystemAccountWithoutAConsoleUserStartsTheProgramAsItself) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("ConsoleUser=no-such-user-nv\n");
  MapSystemLibrariesIntoDriverFolder();
  platform::testing::ProbeFolder folder;
  ScopedSystemAccount account;
  platform::testing::ScopedEnvironmentVariable marker("NORVANE_TEST_MARKER", "the service's");

  auto probe = LaunchAndWait(folder.Report("fallback"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->uid, ::getuid());
  EXPECT_EQ(probe->Env("NORVANE_TEST_MARKER"), "the service's");
  EXPECT_FALSE(ThreadImpersonates());
}

// A role for the case "the system account runs without root": it gives up
// root, then launches the probe with the console user "root" configured.
// 0 when the probe ran as this (unprivileged) process's own user.
int LaunchWithoutRoot(const std::vector<std::string>& args) {
  ::unsetenv(platform::testing::kChildRoleVariable);
  if (::geteuid() == 0 && !platform::testing::BecomeUnprivileged()) return 10;
  ScopedSystemAccount account;
  std::u16string command = ProbeCommandLine(args.at(0));
  HANDLE process = nullptr;
  if (!LaunchProcess_0(command.data(), &process)) return 11;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return 12;
  CloseHandle(process);
  auto probe = platform::testing::ReadIdentityReport(args.at(0));
  if (!probe) return 13;
  return probe->uid == ::getuid() && probe->uid != 0 ? 0 : 14;
}

constexpr platform::testing::ChildRole kChildRoles[] = {{"launch-without-root", LaunchWithoutRoot}};
[[maybe_unused]] const bool kRoles = platform::testing::RunChildRoleIfAsked(kChildRoles);

TEST(LaunchProcess0, SystemAccountThatCannotBecomeTheConsoleUserStartsTheProgramAsItself) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("ConsoleUser=root\n");
  MapSystemLibrariesIntoDriverFolder();
  platform::testing::ProbeFolder folder;
  fs::path report = folder.Report("unprivileged");
  if (::geteuid() != 0) {
    EXPECT_EQ(LaunchWithoutRoot({report.string()}), 0);
    return;
  }
  // The role reads the machine root after it has given up root.
  fs::permissions(root.path(), fs::perms(0755));
  platform::testing::TestChild child("launch-without-root", {report.string()});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace brimlet
