#include "platform/shell/temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

constexpr DWORD kSentinel = 0xDEADBEEF;

std::u16string W(const std::filesystem::path& path) { return FromPath(path); }

std::filesystem::path TempFolder(const testing::TempMachineRoot& root) {
  return root.path() / "users" / Utf16ToUtf8(CurrentAccountName()) / "temp";
}

struct stat StatOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(GetTempPath, NamesThePrivateFolderWithItsSizeProtocol) {
  testing::TempMachineRoot root;
  const std::u16string expected = W(TempFolder(root)) + u"/";
  const DWORD length = static_cast<DWORD>(expected.size());
  struct Case {
    const char* name;
    DWORD size;
  };
  const Case kCases[] = {{"no buffer", 0}, {"one short", length}, {"exact", length + 1}, {"roomy", MAX_PATH}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string buffer(MAX_PATH + length, u'#');
    DWORD result = GetTempPathW(c.size, c.size ? buffer.data() : nullptr);
    if (c.size > length) {
      EXPECT_EQ(result, length);
      EXPECT_EQ(std::u16string_view(buffer.c_str()), expected);
    } else {
      EXPECT_EQ(result, length + 1);
      EXPECT_EQ(buffer[0], u'#');
    }
  }
  EXPECT_EQ(StatOf(TempFolder(root)).st_mode & 07777, 0700u);
}

struct NameCase {
  std::u16string_view folder;
  std::u16string_view prefix;
  UINT unique;
  std::u16string_view name;
};

TEST(GetTempFileName, BuildsTheNameAloneForAGivenNumber) {
  constexpr NameCase kCases[] = {
      {u"/x/y", u"Fax", 0x1A2B, u"/x/y/Fax1A2B.tmp"},
      {u"/x/y/", u"Mmr", 1, u"/x/y/Mmr1.tmp"},
      {u"/x/y", u"Rotate", 0xBEEF, u"/x/y/RotBEEF.tmp"},
      {u"/x/y", u"", 0xF, u"/x/y/F.tmp"},
      {u".", u"18R", 0x12345, u"./18R2345.tmp"},  // the low 16 bits only
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    WCHAR name[MAX_PATH];
    const std::u16string folder(c.folder), prefix(c.prefix);
    EXPECT_EQ(GetTempFileNameW(folder.c_str(), prefix.c_str(), c.unique, name), c.unique);
    EXPECT_EQ(std::u16string_view(name), c.name);
    EXPECT_FALSE(std::filesystem::exists(ToPath(name)));
  }
}

TEST(GetTempFileName, MakesEachFileExclusivelyAndPrivately) {
  testing::TempMachineRoot root;
  WCHAR folder[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  WCHAR first[MAX_PATH], second[MAX_PATH];
  UINT a = GetTempFileNameW(folder, u"Tiff", 0, first);
  UINT b = GetTempFileNameW(folder, u"Tiff", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  const std::regex shape(Utf16ToUtf8(folder) + "Tif[0-9A-F]{1,4}\\.tmp");
  for (const WCHAR* name : {first, second}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    EXPECT_TRUE(std::regex_match(Utf16ToUtf8(name), shape));
    struct stat st = StatOf(ToPath(name));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
}

TEST(GetTempFileName, SkipsTakenNamesAndNeverFollowsLinks) {
  testing::TempMachineRoot root;
  const auto folder = root.path();
  const auto victim = root.path() / "victim";
  { std::ofstream(folder / "tst10.tmp") << "taken"; }
  std::filesystem::create_symlink(victim, folder / "tst11.tmp");  // dangling: O_EXCL must not create the victim
  std::filesystem::create_directory(folder / "tst12.tmp");

  auto made = internal::CreateUniqueTempFile(W(folder), u"tst", 0x10, 0, FILE_ATTRIBUTE_NORMAL, false);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->number, 0x13u);
  EXPECT_EQ(made->path, W(folder / "tst13.tmp"));
  EXPECT_EQ(made->handle, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(std::filesystem::exists(victim));
  EXPECT_EQ(ReadText(folder / "tst10.tmp"), "taken");

  // The numbers wrap from 0xFFFF to 1, never through 0.
  { std::ofstream(folder / "tstFFFF.tmp") << "taken"; }
  made = internal::CreateUniqueTempFile(W(folder), u"tst", 0xFFFF, 0, FILE_ATTRIBUTE_NORMAL, false);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->number, 1u);
  EXPECT_EQ(made->path, W(folder / "tst1.tmp"));
}

TEST(GetTempFileName, ReportsBadArguments) {
  testing::TempMachineRoot root;
  WCHAR name[MAX_PATH];
  struct Case {
    const char* name;
    std::u16string folder;
    std::u16string prefix;
    UINT unique;
    DWORD last_error;
  };
  const Case kCases[] = {
      {"folder longer than MAX_PATH - 14", u"/" + std::u16string(MAX_PATH - 14, u'x'), u"pre", 0,
       ERROR_BUFFER_OVERFLOW},
      {"missing folder", W(root.path() / "absent"), u"pre", 0, ERROR_DIRECTORY},
      {"prefix reaching out of the folder", W(root.path()), u"../x", 0, ERROR_INVALID_NAME},
      {"the same, name only", W(root.path()), u"a/", 7, ERROR_INVALID_NAME},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(kSentinel);
    EXPECT_EQ(GetTempFileNameW(c.folder.c_str(), c.prefix.c_str(), c.unique, name), 0u);
    EXPECT_EQ(GetLastError(), c.last_error);
  }
  EXPECT_FALSE(std::filesystem::exists(root.path().parent_path() / "x1.tmp"));
  EXPECT_EQ(GetTempFileNameW(nullptr, u"pre", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The longest folder allowed still leaves room for the name.
  const std::u16string longest = u"/" + std::u16string(MAX_PATH - 15, u'x');
  EXPECT_EQ(GetTempFileNameW(longest.c_str(), u"pre", 0xFFFF, name), 0xFFFFu);
  EXPECT_EQ(std::u16string_view(name), longest + u"/preFFFF.tmp");
}

TEST(CreatePrivateTempFile, MakesAndOpensTheFileInOneStep) {
  testing::TempMachineRoot root;
  auto temp = CreatePrivateTempFile(u"Rot");
  ASSERT_TRUE(temp);
  const auto path = ToPath(temp->path);
  EXPECT_EQ(path.parent_path(), TempFolder(root));
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0600u);
  EXPECT_EQ(StatOf(TempFolder(root)).st_mode & 07777, 0700u);

  DWORD done = 0;
  ASSERT_TRUE(WriteFile(temp->handle, "rows", 4, &done, nullptr));
  ASSERT_EQ(SetFilePointer(temp->handle, 0, nullptr, FILE_BEGIN), 0u);
  char back[4];
  ASSERT_TRUE(ReadFile(temp->handle, back, 4, &done, nullptr));
  EXPECT_EQ(std::string(back, done), "rows");
  // Others may read it, never write it, while it is open.
  EXPECT_EQ(CreateFileW(temp->path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(CloseHandle(temp->handle));
  EXPECT_TRUE(std::filesystem::exists(path));

  auto scratch = CreatePrivateTempFile(u"Tmp", 0, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_TRUE(scratch);
  EXPECT_NE(scratch->path, temp->path);
  EXPECT_TRUE(CloseHandle(scratch->handle));
  EXPECT_FALSE(std::filesystem::exists(ToPath(scratch->path)));

  SetLastError(kSentinel);
  EXPECT_FALSE(CreatePrivateTempFile(u"a/b"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

}  // namespace
}  // namespace platform
