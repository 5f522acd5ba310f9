// Version information of module files: the fixed record, the translations
// and the string tables, as the about boxes read them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/base/format.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/user/version.h"
#include "resource_module.h"
#include "temp_folder.h"

namespace {

using user_test::ResourceModule;

std::vector<BYTE> VersionBlockOf(const std::u16string& file) {
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return {};
  return block;
}

std::u16string TextValue(const std::vector<BYTE>& block, const std::u16string& path) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) return u"(none)";
  EXPECT_GT(length, 0u);
  return std::u16string(static_cast<const char16_t*>(value), length - 1);  // the length counts the terminator
}

TEST(VersionInfo, TheFixedRecordOfALibrary) {
  ResourceModule module;
  auto block = VersionBlockOf(platform::FromPath(user_test::ResourceModulePath()));
  ASSERT_FALSE(block.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed{};
  std::memcpy(&fixed, value, sizeof(fixed));
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwStrucVersion, VS_FFI_STRUCVERSION);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x0003000Cu);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);
  EXPECT_EQ(fixed.dwFileFlagsMask, VS_FFI_FILEFLAGSMASK);
  EXPECT_EQ(fixed.dwFileOS, VOS_NT_WINDOWS32);
  EXPECT_EQ(fixed.dwFileType, VFT_DLL);
}

TEST(VersionInfo, TranslationAndStringTable) {
  ResourceModule module;
  auto block = VersionBlockOf(platform::FromPath(user_test::ResourceModulePath()));
  ASSERT_FALSE(block.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD pair[2] = {};
  std::memcpy(pair, value, sizeof(pair));
  EXPECT_EQ(pair[0], 0x0411);
  EXPECT_EQ(pair[1], 1200);

  struct ValueCase {
    std::u16string_view path;
    std::u16string_view text;
  };
  constexpr ValueCase kValues[] = {
      {u"\\StringFileInfo\\041104B0\\FileDescription", u"ユーザー認証ライブラリ"},
      {u"\\StringFileInfo\\041104B0\\FileVersion", u"1.0.3.12"},
      {u"\\stringfileinfo\\041104b0\\legalcopyright", u"(C) Norvane"},
      {u"StringFileInfo\\041104B0\\CompanyName", u"Norvane"},
      {u"\\StringFileInfo\\041104B0\\ProductName", u"(none)"},
      {u"\\StringFileInfo\\040904B0\\FileVersion", u"(none)"},
      {u"\\StringFileInfo", u"(none)"},
  };
  for (const ValueCase& expected : kValues) {
    SCOPED_TRACE(platform::Utf16ToUtf8(expected.path));
    EXPECT_EQ(TextValue(block, std::u16string(expected.path)), expected.text);
  }
}

TEST(VersionInfo, TheMainProgramsOwnFileAsTheAboutBoxReadsIt) {
  // GetModuleFileNameW of the program, its first translation, the prefix
  // "\StringFileInfo\%04X%04X\" and its FileVersion.
  char16_t program[4096] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, program, 4096), 0u);
  auto block = VersionBlockOf(program);
  ASSERT_FALSE(block.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 8u) << "two pairs";
  WORD pair[2] = {};
  std::memcpy(pair, value, sizeof(pair));
  char16_t prefix[64];
  swprintf_s(prefix, 64, u"\\StringFileInfo\\%04X%04X\\", pair[0], pair[1]);
  EXPECT_EQ(std::u16string(prefix), u"\\StringFileInfo\\040904B0\\");
  EXPECT_EQ(TextValue(block, std::u16string(prefix) + u"FileVersion"), u"8.00.6001.18702");
}

TEST(VersionInfo, AnyPathToTheFileWillDo) {
  ResourceModule module;
  auto path = user_test::ResourceModulePath();
  auto roundabout = path.parent_path() / "." / path.filename();
  EXPECT_FALSE(VersionBlockOf(platform::FromPath(roundabout)).empty());
}

TEST(VersionInfo, FilesWithoutVersionInformation) {
  platform::testing::TempFolder folder;
  auto text_file = folder.path() / "readme.txt";
  std::ofstream(text_file) << "not a module";
  struct FileCase {
    const char* why;
    std::u16string file;
    DWORD error;
  };
  const FileCase kFiles[] = {
      {"a file that is no module", platform::FromPath(text_file), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"a file that does not exist", platform::FromPath(folder.path() / "gone.exe"), ERROR_FILE_NOT_FOUND},
      {"a library that is not loaded", platform::FromPath(user_test::ResourceModulePath()),
       ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"an empty name", u"", ERROR_INVALID_PARAMETER},
  };
  for (const FileCase& file : kFiles) {
    SCOPED_TRACE(file.why);
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(file.file.c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), file.error);
  }
}

TEST(VersionInfo, AShortBufferIsRefusedNotFilledWithACutBlock) {
  ResourceModule module;
  std::u16string file = platform::FromPath(user_test::ResourceModulePath());
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  std::vector<BYTE> block(size, 0xAB);
  SetLastError(0);
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(block[0], 0xAB);
}

TEST(VersionInfo, DamagedBlocksAnswerNothing) {
  ResourceModule module;
  auto block = VersionBlockOf(platform::FromPath(user_test::ResourceModulePath()));
  ASSERT_FALSE(block.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  // Every shorter root length: whatever lies past it is never read.
  for (WORD root = 0; root < block.size(); root += 2) {
    SCOPED_TRACE(root);
    std::vector<BYTE> damaged = block;
    damaged[0] = static_cast<BYTE>(root & 0xFF);
    damaged[1] = static_cast<BYTE>(root >> 8);
    if (VerQueryValueW(damaged.data(), u"\\StringFileInfo\\041104B0\\LegalCopyright", &value, &length)) {
      auto* found = static_cast<const BYTE*>(value);
      EXPECT_LE(found + length * 2, damaged.data() + root);
    }
  }
  // A key without its terminator inside the node.
  std::vector<BYTE> unterminated{8, 0, 0, 0, 1, 0, 'V', 0};
  EXPECT_FALSE(VerQueryValueW(unterminated.data(), u"\\", &value, &length));
  EXPECT_EQ(length, 0u);
}

}  // namespace
