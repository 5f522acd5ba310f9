#include "brimlet/utilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "own_module.h"
#include "platform/base/unicode.h"
#include "platform/crypto.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell_folders.h"
#include "temp_machine_root.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

TEST(ChkIPv4, AcceptsFourDottedGroupsOnly) {
  struct Case {
    const char* text;
    bool ansi, wide;
  };
  const Case cases[] = {
      {"192.168.0.1", true, true}, {"1234.1.1.1", true, false}, {"999.1.1.1", true, true},
      {"1.2.3", false, false},     {"1.2.3.4.", false, false},  {"1..2.3", false, false},
      {"", false, false},          {"1.2.3.4.5", false, false}, {"1.2.3.a", false, false},
      {" 1.2.3.4", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ChkIPv4(c.text), c.ansi ? TRUE : FALSE);
    EXPECT_EQ(ChkIPv4W(platform::Utf8ToUtf16(c.text).c_str()), c.wide ? TRUE : FALSE);
  }
  EXPECT_FALSE(ChkIPv4(nullptr));
  EXPECT_FALSE(ChkIPv4W(nullptr));
}

TEST(IPAddress, ThisComputerHasAnAddressOrTheLoopbackPreset) {
  char ansi[16] = "garbage";
  BOOL found = GetIPAdddress(ansi);
  EXPECT_TRUE(ChkIPv4(ansi)) << ansi;
  if (!found) {
    EXPECT_STREQ(ansi, "127.0.0.1");
  }
  WCHAR wide[128] = {};
  EXPECT_EQ(GetIPAdddressW(wide), found);
  if (found) {
    EXPECT_EQ(platform::Utf16ToUtf8(wide), ansi);
  }

  WCHAR loopback[16] = {};
  ASSERT_TRUE(GetPCIPAddressW(u"localhost", loopback, 16));
  EXPECT_TRUE(platform::Utf16ToUtf8(loopback).starts_with("127."));
  WCHAR untouched[16] = {u'u', 0};
  EXPECT_FALSE(GetPCIPAddressW(u"no-such-host.invalid", untouched, 16));
  EXPECT_EQ(untouched[0], u'u');
  WCHAR too_small[4] = {};
  EXPECT_FALSE(GetPCIPAddressW(u"localhost", too_small, 4));
}

TEST(Folders, MakeFolderMakesEveryMissingParent) {
  platform::testing::TempMachineRoot root;
  const fs::path target = root.path() / "A" / "B" / "C";
  fs::create_directory(root.path() / "A");
  EXPECT_TRUE(MakeFolder(platform::FromPath(target).c_str()));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_TRUE(MakeFolder(platform::FromPath(target).c_str())) << "an existing folder is fine";
  EXPECT_FALSE(MakeFolder(u"relative/path"));
  EXPECT_FALSE(MakeFolder(std::u16string(300, u'/').c_str()));
  std::ofstream(root.path() / "file") << "x";
  EXPECT_FALSE(MakeFolder(platform::FromPath(root.path() / "file" / "sub").c_str()));
}

TEST(Folders, DelimitersAndLeftStayInsideTheirBuffers) {
  WCHAR path[MAX_PATH] = u"/x";
  EXPECT_EQ(SetLastDelimiterW(path), 0u);
  EXPECT_EQ(std::u16string(path), u"/x/");
  EXPECT_EQ(SetLastDelimiterW(path), 0u);
  EXPECT_EQ(std::u16string(path), u"/x/");
  WCHAR empty[MAX_PATH] = {};
  EXPECT_EQ(SetLastDelimiterW(empty), 1u);
  char full[MAX_PATH];
  std::memset(full, 'a', MAX_PATH - 1);
  full[MAX_PATH - 1] = 0;
  EXPECT_EQ(SetLastDelimiterA(full), 1u) << "no room for the separator";
  EXPECT_EQ(full[MAX_PATH - 1], 0);

  char left[11] = {};
  EXPECT_STREQ(strLeft("abcdef", left, 3), "abc");
  EXPECT_STREQ(strLeft("abcdef", left, 10), "abcdef");
}

TEST(Folders, ProgramFolderNameAndExtension) {
  WCHAR folder[MAX_PATH] = {}, name[256] = {}, extension[256] = {};
  ASSERT_EQ(GetCurrentFolderAndModuleName(folder, name, extension), 0u);
  const std::u16string program = ProgramPath();
  EXPECT_EQ(std::u16string(folder) + name + extension, program);
  EXPECT_TRUE(std::u16string(folder).ends_with(u"/"));
  EXPECT_EQ(GetCurrentFolderAndModuleName(nullptr, name, nullptr), 0u);
}

TEST(Folders, FileDataLengthAndDocuments) {
  platform::testing::TempMachineRoot root;
  std::ofstream(root.path() / "five") << "12345";
  EXPECT_EQ(GetFileDataLength(platform::FromPath(root.path() / "five").c_str()), 5u);
  EXPECT_EQ(GetFileDataLength(platform::FromPath(root.path() / "none").c_str()), 0u);
  // A user's documents folder exists once the user has a profile.
  WCHAR made[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, made), S_OK);
  char documents[MAX_PATH] = {};
  ASSERT_TRUE(GetMyDocumentFolder(documents));
  EXPECT_TRUE(std::string(documents).starts_with(root.path().string())) << documents;
}

TEST(CodePages, ConvertThroughTheMachinesAnsiCodePage) {
  platform::testing::TempMachineRoot root;  // code page 932
  const char sjis[] = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語
  WCHAR wide[8] = {};
  EXPECT_EQ(SJIStoUTF16(sjis, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"\u65e5\u672c\u8a9e");
  char back[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(UTF16toSJIS(wide, back, 8), 7);
  EXPECT_STREQ(back, sjis);
  EXPECT_EQ(UTF16toSJIS(u"", back, 8), 0);
  EXPECT_EQ(back[0], 0) << "the output is cleared first";
  char utf8[16] = {};
  EXPECT_EQ(SJIStoUTF8(sjis, utf8, 16), 10);
  EXPECT_STREQ(utf8, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_EQ(SJIStoUTF8(nullptr, utf8, 16), 0);
  EXPECT_EQ(UTF16toUTF8(wide, utf8, 16), 10);
  WCHAR again[8] = {};
  EXPECT_EQ(UTF8toUTF16(utf8, again, 8), 4);
  EXPECT_EQ(std::u16string(again), std::u16string(wide));
  EXPECT_EQ(UTF8toUTF16(utf8, again, 2), 0) << "too small a buffer";
}

TEST(Memory, FreeClearsThePointer) {
  void* block = kMemAlloc(64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(block)[63], 0);
  kMemFree(&block);
  EXPECT_EQ(block, nullptr);
  kMemFree(&block);
  kMemFree(nullptr);
}

TEST(LoadLibraryMyF, LoadsFromTheLibrarysOwnFolder) {
  platform::testing::TempMachineRoot root;
  testing::SetOwnModulePathForTesting(platform::FromPath(root.path() / "Brimlet.so"));
  fs::copy_file(BRIMLET_TEST_CODEC, root.path() / "Fennor.so");
  HMODULE codec = LoadLibraryMyF(u"Fennor.dll");
  EXPECT_NE(codec, nullptr);
  if (codec) FreeLibrary(codec);
  EXPECT_EQ(LoadLibraryMyF(u"Missing.dll"), nullptr);
  testing::SetOwnModulePathForTesting({});
}

}  // namespace
}  // namespace brimlet

namespace brimlet {
namespace {

TEST(GetMD5, IsRc4UnderTheBaseProvidersMd5Key) {
  platform::testing::TempMachineRoot root;
  // The base provider's 40-bit key: the first 5 bytes of MD5("key"), then 11 zero bytes.
  const auto md5 = platform::Md5(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("key"), 3));
  std::vector<std::uint8_t> rc4_key(md5.begin(), md5.begin() + 5);
  rc4_key.resize(16, 0);
  const std::string data = "0123456789";
  const auto expected =
      platform::Rc4(rc4_key, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  BYTE out[32] = {};
  ASSERT_TRUE(GetMD5("key", data.c_str(), out));
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + data.size()), expected);
  EXPECT_FALSE(GetMD5("key", std::string(33, 'x').c_str(), out)) << "longer than one block";
}

}  // namespace
}  // namespace brimlet
