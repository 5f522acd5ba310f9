#include "platform/shell/shell_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

struct FolderCase {
  const char* name;
  int csidl;
  const char* relative;  // below the root; "~" stands for users/<account>
  mode_t mode;
};

constexpr FolderCase kFolders[] = {
    {"application data", CSIDL_APPDATA, "~/AppData/Roaming", 0700},
    {"local application data", CSIDL_LOCAL_APPDATA, "~/AppData/Local", 0700},
    {"documents", CSIDL_PERSONAL, "~/Documents", 0700},
    {"profile", CSIDL_PROFILE, "~", 0700},
    {"common application data", CSIDL_COMMON_APPDATA, "ProgramData", 0755},
    {"system", CSIDL_SYSTEM, "drivers", 0755},
    {"windows", CSIDL_WINDOWS, "", 0},
};

std::filesystem::path Expected(const testing::TempMachineRoot& root, const char* relative) {
  std::string text(relative);
  if (text.empty()) return root.path();
  if (text[0] == '~') text = "users/" + Utf16ToUtf8(CurrentAccountName()) + text.substr(1);
  return root.path() / text;
}

HRESULT FolderPath(int csidl, std::u16string& out) {
  WCHAR buffer[MAX_PATH];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  HRESULT result = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
  out = WideView(buffer);
  return result;
}

TEST(SHGetFolderPath, AnswersTheLayoutAndCreatesOnRequest) {
  testing::TempMachineRoot root;
  std::u16string path;
  for (const auto& c : kFolders) {
    SCOPED_TRACE(std::string(c.name) + ", before it exists");
    bool exists = c.csidl == CSIDL_WINDOWS;
    EXPECT_EQ(FolderPath(c.csidl, path), exists ? S_OK : E_FAIL);
    EXPECT_EQ(path, exists ? FromPath(root.path()) : u"");
    EXPECT_EQ(FolderPath(c.csidl | CSIDL_FLAG_DONT_VERIFY, path), S_OK);
    EXPECT_EQ(path, FromPath(Expected(root, c.relative)));
  }
  for (const auto& c : kFolders) {
    SCOPED_TRACE(std::string(c.name) + ", created");
    EXPECT_EQ(FolderPath(c.csidl | CSIDL_FLAG_CREATE, path), S_OK);
    const auto expected = Expected(root, c.relative);
    EXPECT_EQ(path, FromPath(expected));
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    if (c.mode) {
      EXPECT_EQ(ModeOf(expected), c.mode);
    }
  }
  for (const auto& c : kFolders) {
    SCOPED_TRACE(std::string(c.name) + ", existing");
    EXPECT_EQ(FolderPath(c.csidl, path), S_OK);
    EXPECT_EQ(path, FromPath(Expected(root, c.relative)));
  }
}

TEST(SHGetFolderPath, RefusesWhatItDoesNotKnow) {
  testing::TempMachineRoot root;
  WCHAR buffer[MAX_PATH];
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
  };
  const Case kCases[] = {
      {"no buffer", [] { return SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr); }},
      {"program files", [&] { return SHGetFolderPathW(nullptr, 0x0026, nullptr, 0, buffer); }},
      {"a token", [&] { return SHGetFolderPathW(nullptr, CSIDL_APPDATA, INVALID_HANDLE_VALUE, 0, buffer); }},
      {"unknown type", [&] { return SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 2, buffer); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    buffer[0] = u'#';
    EXPECT_EQ(c.call(), E_INVALIDARG);
  }
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_DEFAULT, buffer), E_FAIL);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "users")) << "nothing is made without CSIDL_FLAG_CREATE";
}

TEST(SHGetFolderPath, SystemAccountHasAProfileOfItsOwn) {
  testing::TempMachineRoot root;
  SetLocalSystemAccount(true);
  std::u16string path;
  EXPECT_EQ(FolderPath(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, path), S_OK);
  SetLocalSystemAccount(false);
  EXPECT_EQ(path, FromPath(root.path() / "users" / "SYSTEM" / "AppData" / "Local"));
  EXPECT_EQ(ModeOf(root.path() / "users" / "SYSTEM"), 0700u);
}

TEST(SpecialFolders, RefusesAPlantedLinkAndKeepsTheProfilePrivate) {
  testing::TempMachineRoot root;
  const auto users = root.path() / "users";
  const auto profile = users / Utf16ToUtf8(CurrentAccountName());
  const auto elsewhere = root.path() / "elsewhere";
  std::filesystem::create_directories(users);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, profile);

  SetLastError(0);
  EXPECT_FALSE(EnsureSpecialFolder(SpecialFolder::kLocalAppData));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  std::u16string path;
  EXPECT_EQ(FolderPath(CSIDL_APPDATA | CSIDL_FLAG_CREATE, path), E_FAIL);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing was made through the link";

  // A real profile that someone opened up is made private again.
  std::filesystem::remove(profile);
  std::filesystem::create_directory(profile);
  ::chmod(profile.c_str(), 0755);
  ASSERT_TRUE(EnsureSpecialFolder(SpecialFolder::kTemp));
  EXPECT_EQ(ModeOf(profile), 0700u);
  EXPECT_EQ(ModeOf(profile / "temp"), 0700u);

  if (::geteuid() == 0) {
    // Another user's folder in place of the profile is not used.
    ASSERT_EQ(::chown(profile.c_str(), 65534, 65534), 0);
    SetLastError(0);
    EXPECT_FALSE(EnsureSpecialFolder(SpecialFolder::kDocuments));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
}

TEST(GetSystemDirectory, AnswersWindowsSizeProtocol) {
  testing::TempMachineRoot root;
  struct Folder {
    const char* name;
    UINT (*call)(LPWSTR, UINT);
    std::filesystem::path expected;
  };
  const Folder kFolderCalls[] = {
      {"system", GetSystemDirectoryW, root.path() / "drivers"},
      {"windows", GetWindowsDirectoryW, root.path()},
  };
  constexpr int kDeltas[] = {-1000, 0, 1, 40};  // -1000: a zero-sized buffer
  for (const auto& folder : kFolderCalls) {
    const std::u16string expected = FromPath(folder.expected);
    const UINT length = static_cast<UINT>(expected.size());
    for (int delta : kDeltas) {
      UINT size = delta == -1000 ? 0 : length + delta;
      SCOPED_TRACE(std::string(folder.name) + ", size " + std::to_string(size));
      std::u16string buffer(length + 64, u'#');
      UINT result = folder.call(size ? buffer.data() : nullptr, size);
      if (size > length) {
        EXPECT_EQ(result, length);
        EXPECT_EQ(std::u16string_view(buffer.c_str()), expected);
      } else {
        EXPECT_EQ(result, length + 1) << "the size needed, with the terminator";
        EXPECT_EQ(buffer[0], u'#') << "nothing written";
      }
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "drivers"));
}

}  // namespace
}  // namespace platform
