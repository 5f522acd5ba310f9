#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "launch_test_support.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/session/session.h"
#include "platform/session/token.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::IdentityProbeArgument;
using testing::ScopedSystemAccount;

// A command line that starts the identity probe with `arguments` after its
// report argument.
std::u16string ProbeCommandLine(const fs::path& report, const std::vector<std::string>& arguments = {}) {
  std::vector<std::u16string> argv{Utf8ToUtf16(testing::SelfPath()), Utf8ToUtf16(IdentityProbeArgument(report))};
  for (const std::string& argument : arguments) argv.push_back(Utf8ToUtf16(argument));
  return *BuildCommandLine(argv);
}

HANDLE OwnPrimaryToken() {
  HANDLE token = nullptr, primary = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
  EXPECT_TRUE(DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary));
  CloseHandle(token);
  return primary;
}

// Starts the probe with `token` as the launch of a program in the console
// session does, waits for it and returns its exit code (or -1).
struct LaunchResult {
  BOOL started = FALSE;
  DWORD error = ERROR_SUCCESS;
  DWORD exit_code = 0;
};
LaunchResult LaunchProbe(HANDLE token, const fs::path& report, LPVOID environment, LPCWSTR folder,
                         LPWSTR desktop = const_cast<LPWSTR>(u"Winsta0\\Default")) {
  std::u16string command = ProbeCommandLine(report, {"two words", "quote\"inside"});
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION info{};
  LaunchResult result;
  result.started = CreateProcessAsUserW(token, nullptr, command.data(), nullptr, nullptr, FALSE,
                                        CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, environment, folder, &startup,
                                        &info);
  result.error = GetLastError();
  if (!result.started) return result;
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &result.exit_code));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return result;
}

TEST(CreateProcessAsUser, OwnTokenStartsTheProgramAsTheCaller) {
  testing::TempMachineRoot root;
  testing::ProbeFolder folder;
  fs::path report = folder.Report("own");
  HANDLE token = OwnPrimaryToken();
  LPVOID environment = nullptr;
  ASSERT_TRUE(CreateEnvironmentBlock(&environment, token, FALSE));
  std::u16string cwd = FromPath(report.parent_path());

  LaunchResult result = LaunchProbe(token, report, environment, cwd.c_str());
  DestroyEnvironmentBlock(environment);
  CloseHandle(token);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exit_code, static_cast<DWORD>(testing::kIdentityProbeExitCode));

  auto probe = testing::ReadIdentityReport(report);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->uid, ::getuid());
  EXPECT_EQ(probe->gid, ::getgid());
  EXPECT_EQ(probe->cwd, report.parent_path().string());
  EXPECT_EQ(probe->argv, (std::vector<std::string>{testing::SelfPath(), IdentityProbeArgument(report), "two words",
                                                   "quote\"inside"}));
  EXPECT_EQ(probe->Env("NORVANE_ROOT"), root.path().string());
}

TEST(CreateProcessAsUser, TakesTheOneDesktopOnlyAndPrimaryTokensWithTheirRights) {
  testing::TempMachineRoot root;
  testing::ProbeFolder folder;
  struct Case {
    const char* name;
    const char16_t* desktop;
    DWORD token_access;  // of the primary token handed in
    DWORD error;         // ERROR_SUCCESS: started
  };
  constexpr Case cases[] = {
      {"no desktop", nullptr, TOKEN_ALL_ACCESS, ERROR_SUCCESS},
      {"empty desktop", u"", TOKEN_ALL_ACCESS, ERROR_SUCCESS},
      {"the interactive desktop in other case", u"WINSTA0\\default", TOKEN_ALL_ACCESS, ERROR_SUCCESS},
      {"another desktop", u"Winsta0\\Winlogon", TOKEN_ALL_ACCESS, ERROR_INVALID_PARAMETER},
      {"a token without assign-primary", u"", TOKEN_QUERY | TOKEN_DUPLICATE, ERROR_ACCESS_DENIED},
      {"just the rights it needs", u"", TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, ERROR_SUCCESS},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path report = folder.Report("case" + std::to_string(index++));
    HANDLE own = OwnPrimaryToken(), token = nullptr;
    ASSERT_TRUE(DuplicateTokenEx(own, c.token_access, nullptr, SecurityImpersonation, TokenPrimary, &token));
    CloseHandle(own);
    LaunchResult result = LaunchProbe(token, report, nullptr, nullptr, const_cast<LPWSTR>(c.desktop));
    CloseHandle(token);
    if (c.error == ERROR_SUCCESS) {
      EXPECT_TRUE(result.started) << result.error;
      EXPECT_TRUE(fs::exists(report));
    } else {
      EXPECT_FALSE(result.started);
      EXPECT_EQ(result.error, c.error);
      EXPECT_FALSE(fs::exists(report));
    }
  }
}

TEST(CreateProcessAsUser, ConsoleUsersTokenStartsTheProgramAsThatUser) {
  if (!testing::CanAddUsers()) GTEST_SKIP() << "needs root and useradd";
  testing::TemporaryUser user;
  ASSERT_TRUE(user.made());
  testing::TempMachineRoot root;
  root.WriteMachineIni("ConsoleUser=" + user.entry().name + "\n");
  testing::ProbeFolder folder;
  fs::path report = folder.Report("console");
  ScopedSystemAccount account;

  HANDLE token = nullptr;
  ASSERT_TRUE(WTSQueryUserToken(WTSGetActiveConsoleSessionId(), &token)) << GetLastError();
  LPVOID environment = nullptr;
  ASSERT_TRUE(CreateEnvironmentBlock(&environment, token, FALSE));
  std::u16string cwd = FromPath(report.parent_path());
  LaunchResult result = LaunchProbe(token, report, environment, cwd.c_str());
  DestroyEnvironmentBlock(environment);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exit_code, static_cast<DWORD>(testing::kIdentityProbeExitCode));

  auto probe = testing::ReadIdentityReport(report);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->uid, user.entry().uid);
  EXPECT_EQ(probe->gid, user.entry().gid);
  EXPECT_EQ(probe->groups, std::vector<gid_t>{user.entry().gid});  // root's groups are gone
  EXPECT_EQ(probe->Env("HOME"), user.entry().home);
  EXPECT_EQ(probe->Env("USER"), user.entry().name);
  EXPECT_EQ(probe->Env("NORVANE_ROOT"), root.path().string());
  EXPECT_EQ(probe->Env("NORVANE_ACCOUNT"), std::nullopt);

  // The working folder is entered as the user: a folder only root may enter
  // is refused, and nothing runs.
  fs::path private_folder = root.path() / "root-only";
  fs::create_directory(private_folder);
  fs::permissions(private_folder, fs::perms::owner_all);
  std::u16string private_cwd = FromPath(private_folder);
  fs::path refused = folder.Report("refused");
  result = LaunchProbe(token, refused, nullptr, private_cwd.c_str());
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, ERROR_DIRECTORY);
  EXPECT_FALSE(fs::exists(refused));
  CloseHandle(token);
}

// ---- Without root ----

// A role that starts as root, takes the token of the console user "root",
// then becomes "nobody" and tries to use it. 0 when every step answered as
// it should; the step that did not otherwise.
int UseAnotherUsersTokenWithoutRoot(const std::vector<std::string>& args) {
  ::unsetenv(testing::kChildRoleVariable);
  ScopedSystemAccount account;
  HANDLE token = nullptr;
  if (!WTSQueryUserToken(1, &token)) return 10;
  if (!testing::BecomeUnprivileged()) return 11;
  std::u16string command = ProbeCommandLine(args.at(0));
  PROCESS_INFORMATION info{};
  if (CreateProcessAsUserW(token, nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                           &info)) {
    return 12;
  }
  if (GetLastError() != ERROR_PRIVILEGE_NOT_HELD) return 13;
  // Nor can a process that is no longer root get such a token again.
  HANDLE again = nullptr;
  if (WTSQueryUserToken(1, &again) || GetLastError() != ERROR_PRIVILEGE_NOT_HELD) return 14;
  // Nor start any program as another user.
  const std::u16string argv[] = {u"/bin/true"};
  ProcessOptions options;
  options.user = TargetUser{0, 0, {}};
  if (StartProcess(argv, options) || GetLastError() != ERROR_PRIVILEGE_NOT_HELD) return 15;
  return ::access(args.at(0).c_str(), F_OK) == 0 ? 16 : 0;
}

constexpr testing::ChildRole kChildRoles[] = {{"use-token-without-root", UseAnotherUsersTokenWithoutRoot}};
[[maybe_unused]] const bool kRoles = testing::RunChildRoleIfAsked(kChildRoles);

TEST(CreateProcessAsUser, AnotherUsersTokenNeedsRoot) {
  testing::TempMachineRoot root;
  root.WriteMachineIni("ConsoleUser=root\n");
  testing::ProbeFolder folder;
  fs::path report = folder.Report("never");
  if (::geteuid() != 0) {
    // Already without root: the token itself is refused, and so is any start as another user.
    ScopedSystemAccount account;
    HANDLE token = nullptr;
    EXPECT_FALSE(WTSQueryUserToken(1, &token));
    EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
    const std::u16string argv[] = {u"/bin/true"};
    ProcessOptions options;
    options.user = TargetUser{0, 0, {}};
    EXPECT_FALSE(StartProcess(argv, options));
    EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
    return;
  }
  // The role reads machine.ini after it has given up root.
  fs::permissions(root.path(), fs::perms(0755));
  testing::TestChild child("use-token-without-root", {report.string()});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.Wait(), 0);
}

// ---- The child's standard output ----

TEST(StartProcess, ChildWritesToTheStandardOutputItIsGiven) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const std::u16string argv[] = {u"echo", u"through the pipe"};
  ProcessOptions options;
  options.standard_output = ends[1];
  auto started = StartProcess(argv, options);
  ::close(ends[1]);
  ASSERT_TRUE(started);
  std::string output;
  char chunk[64];
  for (ssize_t got; (got = ::read(ends[0], chunk, sizeof(chunk))) > 0;) output.append(chunk, static_cast<std::size_t>(got));
  ::close(ends[0]);
  EXPECT_EQ(output, "through the pipe\n");
  EXPECT_EQ(WaitForSingleObject(started->process, INFINITE), WAIT_OBJECT_0);
  CloseHandle(started->process);
}

}  // namespace
}  // namespace platform
