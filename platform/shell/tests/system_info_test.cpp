#include "platform/shell/system_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/shell/temp_files.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

constexpr DWORD kSentinel = 0xDEADBEEF;

// Unsets the named variables for one test and puts back what was there.
class ScopedUnset {
 public:
  explicit ScopedUnset(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& name : names_) {
      const char* value = ::getenv(name.c_str());
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name.c_str());
    }
  }
  ~ScopedUnset() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      else ::unsetenv(names_[i].c_str());
    }
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

struct NameSizeCase {
  const char* name;
  int size_delta;  // the buffer's size relative to the name's length
  bool succeeds;
};

// Sizes around a name of length L: the name fits only with its terminator.
constexpr NameSizeCase kNameSizes[] = {
    {"empty buffer", -1000, false}, {"one short of the name", -1, false}, {"name without terminator", 0, false},
    {"exact", 1, true},             {"roomy", 20, true},
};

TEST(GetComputerName, AnswersWithItsSizeProtocol) {
  testing::TempMachineRoot root;
  root.WriteMachineIni("ComputerName=FAXHOST\n");
  const DWORD length = 7;
  for (const auto& c : kNameSizes) {
    SCOPED_TRACE(c.name);
    DWORD size = c.size_delta == -1000 ? 0 : length + c.size_delta;
    std::u16string buffer(40, u'#');
    SetLastError(kSentinel);
    BOOL ok = GetComputerNameW(size ? buffer.data() : nullptr, &size);
    EXPECT_EQ(ok, c.succeeds ? TRUE : FALSE);
    if (c.succeeds) {
      EXPECT_EQ(size, length) << "the length without the terminator";
      EXPECT_EQ(std::u16string_view(buffer.c_str()), u"FAXHOST");
    } else {
      EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
      EXPECT_EQ(size, length + 1) << "the size needed with the terminator";
      EXPECT_EQ(buffer[0], u'#');
    }
  }
  WCHAR buffer[4];
  EXPECT_FALSE(GetComputerNameW(buffer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(GetUserName, AnswersWithItsSizeProtocol) {
  SetLocalSystemAccount(true);
  const DWORD length = 6;  // "SYSTEM"
  for (const auto& c : kNameSizes) {
    SCOPED_TRACE(c.name);
    DWORD size = c.size_delta == -1000 ? 0 : length + c.size_delta;
    std::u16string buffer(40, u'#');
    SetLastError(kSentinel);
    BOOL ok = GetUserNameW(size ? buffer.data() : nullptr, &size);
    EXPECT_EQ(ok, c.succeeds ? TRUE : FALSE);
    EXPECT_EQ(size, length + 1) << "with the terminator, both ways";
    if (c.succeeds) {
      EXPECT_EQ(std::u16string_view(buffer.c_str()), u"SYSTEM");
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      EXPECT_EQ(buffer[0], u'#');
    }
  }
  SetLocalSystemAccount(false);
  WCHAR name[256];
  DWORD size = 256;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(std::u16string_view(name), PosixUserName());
}

TEST(EnvironmentVariable, RoundTripsWithWindowsRules) {
  ScopedUnset clean({"NORVANE_TEST_VAR", "norvane_test_var"});
  const std::u16string value = u"\u65e5\u672c-value";
  ASSERT_TRUE(SetEnvironmentVariableW(u"NORVANE_TEST_VAR", value.c_str()));
  EXPECT_STREQ(::getenv("NORVANE_TEST_VAR"), "\xE6\x97\xA5\xE6\x9C\xAC-value") << "stored as UTF-8";

  WCHAR buffer[64];
  EXPECT_EQ(GetEnvironmentVariableW(u"NORVANE_TEST_VAR", buffer, 64), value.size());
  EXPECT_EQ(std::u16string_view(buffer), value);
  EXPECT_EQ(GetEnvironmentVariableW(u"norvane_Test_VAR", buffer, 64), value.size()) << "names ignore case";
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(GetEnvironmentVariableW(u"NORVANE_TEST_VAR", buffer, static_cast<DWORD>(value.size())),
            value.size() + 1);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(GetEnvironmentVariableW(u"NORVANE_TEST_VAR", nullptr, 0), value.size() + 1);

  // Setting under another case changes the one variable.
  ASSERT_TRUE(SetEnvironmentVariableW(u"norvane_test_var", u"second"));
  EXPECT_STREQ(::getenv("NORVANE_TEST_VAR"), "second");
  EXPECT_EQ(::getenv("norvane_test_var"), nullptr);

  ASSERT_TRUE(SetEnvironmentVariableW(u"NORVANE_TEST_VAR", u""));
  SetLastError(kSentinel);
  EXPECT_EQ(GetEnvironmentVariableW(u"NORVANE_TEST_VAR", buffer, 64), 0u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "set and empty";

  ASSERT_TRUE(SetEnvironmentVariableW(u"NORVANE_TEST_VAR", nullptr));
  SetLastError(kSentinel);
  EXPECT_EQ(GetEnvironmentVariableW(u"NORVANE_TEST_VAR", buffer, 64), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);

  for (const char16_t* bad : {u"", u"A=B"}) {
    SetLastError(kSentinel);
    EXPECT_FALSE(SetEnvironmentVariableW(bad, u"x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(EnvironmentVariable, SessionVariablesAnswerFromTheLayout) {
  testing::TempMachineRoot root;
  root.WriteMachineIni("ComputerName=FAXHOST\n");
  ScopedUnset clean({"LOCALAPPDATA", "APPDATA", "USERPROFILE", "TEMP", "TMP", "USERNAME", "COMPUTERNAME"});
  const auto profile = root.path() / "users" / Utf16ToUtf8(CurrentAccountName());
  struct Case {
    std::u16string_view name;
    std::u16string value;
  };
  const Case kCases[] = {
      {u"LOCALAPPDATA", FromPath(profile / "AppData" / "Local")},
      {u"APPDATA", FromPath(profile / "AppData" / "Roaming")},
      {u"USERPROFILE", FromPath(profile)},
      {u"TEMP", FromPath(profile / "temp")},
      {u"tmp", FromPath(profile / "temp")},
      {u"USERNAME", CurrentAccountName()},
      {u"COMPUTERNAME", u"FAXHOST"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    WCHAR buffer[MAX_PATH];
    const std::u16string name(c.name);
    EXPECT_EQ(GetEnvironmentVariableW(name.c_str(), buffer, MAX_PATH), c.value.size());
    EXPECT_EQ(std::u16string_view(buffer), c.value);
  }
  EXPECT_TRUE(std::filesystem::is_directory(profile / "AppData" / "Local")) << "a named folder exists";

  // A variable the process sets wins over the layout.
  ::setenv("LOCALAPPDATA", "/custom/local", 1);
  EXPECT_EQ(GetEnvironmentValue(u"LOCALAPPDATA"), u"/custom/local");
}

TEST(EnvironmentVariable, TempMayPointAnywhereButGetTempPathStaysPrivate) {
  testing::TempMachineRoot root;
  ScopedUnset clean({"TEMP", "TMP"});
  ::setenv("TEMP", "/tmp", 1);
  ::setenv("TMP", "/tmp", 1);
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetEnvironmentVariableW(u"TEMP", buffer, MAX_PATH), 4u);
  EXPECT_EQ(std::u16string_view(buffer), u"/tmp");
  const DWORD length = GetTempPathW(MAX_PATH, buffer);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::u16string_view(buffer, length),
            FromPath(root.path() / "users" / Utf16ToUtf8(CurrentAccountName()) / "temp") + u"/");
}

TEST(ExpandEnvironmentStrings, ExpandsKnownNamesAndKeepsTheRest) {
  testing::TempMachineRoot root;
  ScopedUnset clean({"NORVANE_X", "NORVANE_UNSET", "USERNAME"});
  ::setenv("NORVANE_X", "abc", 1);
  SetLocalSystemAccount(true);
  struct Case {
    std::u16string_view text;
    std::u16string_view expanded;
  };
  constexpr Case kCases[] = {
      {u"%NORVANE_X%", u"abc"},
      {u"a%norvane_x%b", u"aabcb"},
      {u"%USERNAME%\\log", u"SYSTEM\\log"},
      {u"%NORVANE_UNSET%", u"%NORVANE_UNSET%"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"%NORVANE_UNSET%NORVANE_X%", u"%NORVANE_UNSETabc"},
      {u"%NORVANE_X%%NORVANE_X%", u"abcabc"},
      {u"", u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    const std::u16string text(c.text);
    WCHAR buffer[64];
    EXPECT_EQ(ExpandEnvironmentStringsW(text.c_str(), buffer, 64), c.expanded.size() + 1);
    EXPECT_EQ(std::u16string_view(buffer), c.expanded);
  }
  SetLocalSystemAccount(false);

  WCHAR small[3] = {u'#', u'#', u'#'};
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%NORVANE_X%", small, 3), 4u) << "the size needed";
  EXPECT_EQ(small[0], u'#');
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%NORVANE_X%", nullptr, 0), 4u);
  EXPECT_EQ(ExpandEnvironmentStringsW(nullptr, small, 3), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace platform
