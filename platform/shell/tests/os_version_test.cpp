#include "platform/shell/os_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"

namespace {

TEST(GetVersionEx, AnswersWindowsTenInEitherRecord) {
  // Each record sits in a larger buffer filled with a marker, so a write past
  // the size the caller named shows.
  struct RecordCase {
    const char* name;
    DWORD size;
  };
  constexpr RecordCase kRecords[] = {
      {"OSVERSIONINFOW", sizeof(OSVERSIONINFOW)},
      {"OSVERSIONINFOEXW", sizeof(OSVERSIONINFOEXW)},
  };
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    alignas(OSVERSIONINFOEXW) unsigned char buffer[sizeof(OSVERSIONINFOEXW) + 16];
    std::memset(buffer, 0xA5, sizeof(buffer));
    auto* info = reinterpret_cast<OSVERSIONINFOEXW*>(buffer);
    info->dwOSVersionInfoSize = c.size;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(info)));
    EXPECT_EQ(info->dwOSVersionInfoSize, c.size);
    EXPECT_EQ(info->dwMajorVersion, 10u);
    EXPECT_EQ(info->dwMinorVersion, 0u);
    EXPECT_EQ(info->dwBuildNumber, 19045u);
    EXPECT_EQ(info->dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info->szCSDVersion[0], u'\0');  // no service pack
    if (c.size == sizeof(OSVERSIONINFOEXW)) {
      EXPECT_EQ(info->wServicePackMajor, 0);
      EXPECT_EQ(info->wServicePackMinor, 0);
      EXPECT_EQ(info->wProductType, VER_NT_WORKSTATION);
    }
    for (std::size_t i = c.size; i < sizeof(buffer); ++i) {
      ASSERT_EQ(buffer[i], 0xA5) << "byte " << i << " past the record";
    }
  }
}

TEST(GetVersionEx, RefusesAnyOtherSize) {
  constexpr DWORD kSizes[] = {0, 20, 275, 277, 283, 285, 512};
  for (DWORD size : kSizes) {
    SCOPED_TRACE(size);
    OSVERSIONINFOEXW info{};
    std::memset(&info, 0xA5, sizeof(info));
    info.dwOSVersionInfoSize = size;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(info.dwMajorVersion, 0xA5A5A5A5u);  // nothing written
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetVersionExW(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(GetSystemWow64Directory, NamesSysWow64UnderTheRootWithTheSizeProtocol) {
  platform::testing::TempMachineRoot root;
  const std::u16string expected = platform::FromPath(root.path() / "SysWOW64");
  const UINT length = static_cast<UINT>(expected.size());
  struct SizeCase {
    UINT size;
    UINT result;
    bool written;
  };
  const SizeCase kSizes[] = {
      {0, length + 1, false},
      {1, length + 1, false},
      {length, length + 1, false},  // no room for the terminator
      {length + 1, length, true},
      {length + 40, length, true},
  };
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.size);
    std::u16string buffer(length + 40, u'#');
    EXPECT_EQ(GetSystemWow64DirectoryW(buffer.data(), c.size), c.result);
    if (c.written) {
      EXPECT_EQ(buffer.substr(0, length + 1), expected + u'\0');
      EXPECT_EQ(buffer[length + 1], u'#');
    } else {
      EXPECT_EQ(buffer, std::u16string(length + 40, u'#'));
    }
  }
  EXPECT_EQ(GetSystemWow64DirectoryW(nullptr, 0), length + 1);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetSystemWow64DirectoryW(nullptr, 10), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "SysWOW64")) << "the folder is named, not made";
}

}  // namespace
