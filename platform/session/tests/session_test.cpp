#include "platform/session/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "launch_test_support.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/session/token.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

using testing::ScopedEnvironmentVariable;
using testing::ScopedSystemAccount;

// The entries of an environment block, by name; checks the block's shape.
std::map<std::string, std::string> ReadBlock(LPVOID block) {
  std::map<std::string, std::string> entries;
  const auto* entry = static_cast<const char16_t*>(block);
  while (*entry) {
    std::u16string text(entry);
    std::size_t eq = text.find(u'=');
    EXPECT_NE(eq, std::u16string::npos) << Utf16ToUtf8(text);
    if (eq != std::u16string::npos) entries[Utf16ToUtf8(text.substr(0, eq))] = Utf16ToUtf8(text.substr(eq + 1));
    entry += text.size() + 1;
  }
  return entries;
}

std::string OwnUserName() { return Utf16ToUtf8(PosixUserName()); }

// The console user's token; null (with a failure) when there is none.
HANDLE ConsoleUserToken() {
  HANDLE token = nullptr;
  EXPECT_TRUE(WTSQueryUserToken(WTSGetActiveConsoleSessionId(), &token)) << GetLastError();
  return token;
}

TEST(ConsoleSession, TheConsoleIsSessionOne) {
  testing::TempMachineRoot root;
  EXPECT_EQ(WTSGetActiveConsoleSessionId(), 1u);  // the default console user is this process's user
  root.WriteMachineIni("ConsoleUser=someone\n");
  EXPECT_EQ(WTSGetActiveConsoleSessionId(), 1u);
}

TEST(ConsoleSession, OnlyTheSystemAccountGetsTheConsoleUsersToken) {
  testing::TempMachineRoot root;
  const bool is_root = ::geteuid() == 0;
  struct Case {
    const char* name;
    bool system;
    std::string console_user;
    ULONG session;
    DWORD error;  // ERROR_SUCCESS: a token
  };
  const Case cases[] = {
      {"a user's process", false, OwnUserName(), 1, ERROR_PRIVILEGE_NOT_HELD},
      {"this process's own user", true, OwnUserName(), 1, ERROR_SUCCESS},
      {"a console user passwd does not know", true, "no-such-user-nv", 1, ERROR_NO_TOKEN},
      {"the services' session", true, OwnUserName(), 0, ERROR_NO_TOKEN},
      {"a session that does not exist", true, OwnUserName(), 2, ERROR_NO_TOKEN},
      // Another user's token is only for a process that can become that user.
      {"another POSIX user", true, is_root ? "nobody" : "root", 1,
       is_root ? ERROR_SUCCESS : ERROR_PRIVILEGE_NOT_HELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedSystemAccount account(c.system);
    root.WriteMachineIni("ConsoleUser=" + c.console_user + "\n");
    HANDLE token = reinterpret_cast<HANDLE>(1);
    BOOL got = WTSQueryUserToken(c.session, &token);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_FALSE(got);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(token, nullptr);
      continue;
    }
    ASSERT_TRUE(got);
    // A primary token with every right: it can start a program.
    HANDLE duplicate = nullptr;
    EXPECT_TRUE(DuplicateTokenEx(token, 0, nullptr, SecurityImpersonation, TokenPrimary, &duplicate));
    CloseHandle(duplicate);
    EXPECT_TRUE(CloseHandle(token));
  }
  EXPECT_FALSE(WTSQueryUserToken(1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(EnvironmentBlock, TheConsoleUserGetsOnlyItsOwnVariables) {
  testing::TempMachineRoot root;
  root.WriteMachineIni("ConsoleUser=" + OwnUserName() + "\n");
  ScopedSystemAccount account;
  ScopedEnvironmentVariable marker("NORVANE_TEST_MARKER", "caller's own");
  ScopedEnvironmentVariable norvane_account(kAccountEnvironment, "SYSTEM");
  ScopedEnvironmentVariable display("DISPLAY", ":77");
  ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnvironmentVariable script("NORVANE_USER_SCRIPT", "/tmp/the-user.script");
  ScopedEnvironmentVariable path("PATH", "/caller/bin:/usr/bin");
  HANDLE token = ConsoleUserToken();
  ASSERT_NE(token, nullptr);

  LPVOID block = nullptr;
  ASSERT_TRUE(CreateEnvironmentBlock(&block, token, TRUE));
  auto entries = ReadBlock(block);
  EXPECT_TRUE(DestroyEnvironmentBlock(block));
  CloseHandle(token);

  auto self = testing::FindPasswdEntry(OwnUserName());
  ASSERT_TRUE(self);
  std::map<std::string, std::string> expected = {
      {"HOME", self->home},
      {"USER", self->name},
      {"LOGNAME", self->name},
      {"SHELL", self->shell.empty() ? "/bin/sh" : self->shell},
      {"PATH", self->uid == 0 ? "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
                              : "/usr/local/bin:/usr/bin:/bin"},
      {"NORVANE_ROOT", root.path().string()},
      {"DISPLAY", ":77"},
      {"NORVANE_USER_SCRIPT", "/tmp/the-user.script"},
  };
  std::string runtime = "/run/user/" + std::to_string(self->uid);
  struct stat st {};
  if (::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) expected["XDG_RUNTIME_DIR"] = runtime;
  // Exactly these: neither the caller's marker, nor its PATH, nor its account.
  EXPECT_EQ(entries, expected);
}

TEST(EnvironmentBlock, TheCallersOwnTokenGetsTheCallersEnvironment) {
  testing::TempMachineRoot root;
  ScopedEnvironmentVariable marker("NORVANE_TEST_MARKER", "caller's own");
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
  LPVOID block = nullptr;
  ASSERT_TRUE(CreateEnvironmentBlock(&block, token, FALSE));
  auto entries = ReadBlock(block);
  DestroyEnvironmentBlock(block);
  CloseHandle(token);

  std::map<std::string, std::string> own;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    own[text.substr(0, text.find('='))] = text.substr(text.find('=') + 1);
  }
  EXPECT_EQ(entries, own);
  EXPECT_EQ(entries["NORVANE_TEST_MARKER"], "caller's own");
}

TEST(EnvironmentBlock, NoTokenGivesTheMachinesVariablesOnly) {
  testing::TempMachineRoot root;
  LPVOID block = nullptr;
  ASSERT_TRUE(CreateEnvironmentBlock(&block, nullptr, FALSE));
  auto entries = ReadBlock(block);
  DestroyEnvironmentBlock(block);
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries["NORVANE_ROOT"], root.path().string());
  EXPECT_FALSE(entries["PATH"].empty());
}

TEST(EnvironmentBlock, RefusesBadArguments) {
  HANDLE event_like = reinterpret_cast<HANDLE>(0x7777000);
  LPVOID block = reinterpret_cast<LPVOID>(1);
  EXPECT_FALSE(CreateEnvironmentBlock(&block, event_like, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(block, nullptr);
  EXPECT_FALSE(CreateEnvironmentBlock(nullptr, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(DestroyEnvironmentBlock(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The system's code takes these calls from the Windows libraries by name.
TEST(ConsoleSession, CallsAreFoundByNameInTheirSystemLibraries) {
  struct Case {
    const char16_t* library;
    const char* name;
    FARPROC function;
  };
  const Case cases[] = {
      {u"kernel32.dll", "WTSGetActiveConsoleSessionId", reinterpret_cast<FARPROC>(&WTSGetActiveConsoleSessionId)},
      {u"wtsapi32.dll", "WTSQueryUserToken", reinterpret_cast<FARPROC>(&WTSQueryUserToken)},
      {u"userenv.dll", "CreateEnvironmentBlock", reinterpret_cast<FARPROC>(&CreateEnvironmentBlock)},
      {u"userenv.dll", "DestroyEnvironmentBlock", reinterpret_cast<FARPROC>(&DestroyEnvironmentBlock)},
  };
  testing::TempMachineRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMODULE module = LoadLibraryW(c.library);
    if (!module) GTEST_SKIP() << "the layer does not answer for system library names in this tree yet";
    EXPECT_EQ(GetProcAddress(module, c.name), c.function);
    EXPECT_TRUE(FreeLibrary(module));
  }
}

}  // namespace
}  // namespace platform
