// The profile list: each profile folder the layer makes is entered in the
// registry as Windows enters it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/registry.h"
#include "platform/shell/shell_folders.h"
#include "temp_machine_root.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kProfileList[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";

struct ProfileEntry {
  DWORD type = REG_NONE;
  std::u16string path;  // without its terminator
};

// The ProfileImagePath of `hive`'s entry; nullopt when there is none.
std::optional<ProfileEntry> ReadEntry(std::u16string_view hive) {
  std::u16string key_path = kProfileList;
  key_path += hive;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  ProfileEntry entry;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, u"ProfileImagePath", nullptr, &entry.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    std::u16string data(size / sizeof(char16_t), u'\0');
    status = RegQueryValueExW(key, u"ProfileImagePath", nullptr, &entry.type, reinterpret_cast<LPBYTE>(data.data()),
                              &size);
    EXPECT_EQ(size % sizeof(char16_t), 0u);
    EXPECT_TRUE(!data.empty() && data.back() == u'\0') << "the path is stored with its terminator";
    if (!data.empty()) data.pop_back();
    entry.path = data;
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return entry;
}

void WriteEntry(std::u16string_view hive, const std::u16string& path) {
  std::u16string key_path = kProfileList;
  key_path += hive;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"ProfileImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>((path.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The calls through which a profile folder comes into being.
enum class Maker { kProfileFolder, kApplicationData, kTempFolder, kEnsureAccountProfile };

bool MakeProfile(Maker maker) {
  WCHAR buffer[MAX_PATH];
  switch (maker) {
    case Maker::kProfileFolder:
      return SHGetFolderPathW(nullptr, CSIDL_PROFILE | CSIDL_FLAG_CREATE, nullptr, 0, buffer) == S_OK;
    case Maker::kApplicationData:
      return SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buffer) == S_OK;
    case Maker::kTempFolder: return platform::EnsureSpecialFolder(platform::SpecialFolder::kTemp).has_value();
    case Maker::kEnsureAccountProfile: return platform::EnsureAccountProfile().has_value();
  }
  return false;
}

struct MakeCase {
  const char* name;
  bool system_account;
  Maker maker;
  const char* root_folder;  // below the temporary root: where NORVANE_ROOT points
  DWORD type;
};
constexpr MakeCase kMakeCases[] = {
    {"user, profile folder", false, Maker::kProfileFolder, "", REG_EXPAND_SZ},
    {"user, application data", false, Maker::kApplicationData, "", REG_EXPAND_SZ},
    {"user, temp folder", false, Maker::kTempFolder, "", REG_EXPAND_SZ},
    {"user, at start-up", false, Maker::kEnsureAccountProfile, "", REG_EXPAND_SZ},
    {"system, profile folder", true, Maker::kProfileFolder, "", REG_EXPAND_SZ},
    {"system, at start-up", true, Maker::kEnsureAccountProfile, "", REG_EXPAND_SZ},
    // A '%' in the path must survive whatever reads the entry.
    {"a root with a percent sign", false, Maker::kProfileFolder, "100%done", REG_SZ},
    {"a root with a percent sign, at start-up", false, Maker::kEnsureAccountProfile, "x%TEMP%y", REG_SZ},
};

TEST(ProfileList, AMadeProfileIsEnteredUnderItsHiveName) {
  for (const MakeCase& c : kMakeCases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot temp;
    fs::path root = temp.path() / c.root_folder;
    ::setenv("NORVANE_ROOT", root.c_str(), 1);  // the temporary root puts the old value back
    platform::SetLocalSystemAccount(c.system_account);
    const std::u16string hive = c.system_account ? u"S-1-5-18" : platform::PosixUserName();
    const fs::path profile = root / "users" / platform::CurrentAccountName();

    EXPECT_FALSE(ReadEntry(hive).has_value());
    ASSERT_TRUE(MakeProfile(c.maker)) << GetLastError();
    std::optional<ProfileEntry> entry = ReadEntry(hive);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->type, c.type);
    EXPECT_EQ(entry->path, platform::FromPath(profile));
    // The other account has no entry from this.
    EXPECT_FALSE(ReadEntry(c.system_account ? platform::PosixUserName() : u"S-1-5-18").has_value());
  }
  platform::SetLocalSystemAccount(false);
}

TEST(ProfileList, EnsureAccountProfileMakesUpForAMissingOrWrongEntry) {
  platform::testing::TempMachineRoot root;
  platform::SetLocalSystemAccount(false);
  const std::u16string hive = platform::PosixUserName();
  const fs::path profile = root.path() / "users" / platform::CurrentAccountName();

  // A profile folder that was there before: the folder calls do not enter it.
  fs::create_directories(profile);
  ::chmod(profile.c_str(), 0700);
  WCHAR buffer[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE | CSIDL_FLAG_CREATE, nullptr, 0, buffer), S_OK);
  EXPECT_FALSE(ReadEntry(hive).has_value());

  std::optional<fs::path> ensured = platform::EnsureAccountProfile();
  ASSERT_TRUE(ensured.has_value()) << GetLastError();
  EXPECT_EQ(*ensured, profile);
  std::optional<ProfileEntry> entry = ReadEntry(hive);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->type, REG_EXPAND_SZ);
  EXPECT_EQ(entry->path, platform::FromPath(profile));

  // An entry naming another folder is put right.
  WriteEntry(hive, u"/elsewhere/profile");
  ASSERT_TRUE(platform::EnsureAccountProfile().has_value());
  entry = ReadEntry(hive);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->type, REG_EXPAND_SZ);
  EXPECT_EQ(entry->path, platform::FromPath(profile));
}

TEST(ProfileList, ARefusedProfileFolderIsNotEntered) {
  // A link in the profile's place is refused, and nothing is recorded for it.
  platform::testing::TempMachineRoot root;
  platform::SetLocalSystemAccount(false);
  const fs::path elsewhere = root.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(root.path() / "users");
  fs::create_directory_symlink(elsewhere, root.path() / "users" / platform::CurrentAccountName());

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(platform::EnsureAccountProfile().has_value());
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadEntry(platform::PosixUserName()).has_value());
}

}  // namespace
