#include "platform/base/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

class ProfileTest : public ::testing::Test {
 protected:
  std::u16string Write(const std::string& name, const std::string& bytes) {
    auto path = root_.path() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return FromPath(path);
  }
  std::u16string Get(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, const std::u16string& file, DWORD size = 64) {
    std::u16string out(size, u'#');
    DWORD n = GetPrivateProfileStringW(section, key, fallback, out.data(), size, file.c_str());
    result_ = n;
    return out.substr(0, n);
  }
  testing::TempMachineRoot root_;
  DWORD result_ = 0;
};

TEST_F(ProfileTest, ReadsValuesWithTheProfileRules) {
  auto ini = Write("Vantor.ini",
                   "[SLEEP]\r\nVALUE = 3000 \r\n[Fax]\r\nName=\"  spaced  \"\r\nname=shadowed\r\n[sleep]\r\nVALUE=1\r\n");
  EXPECT_EQ(Get(u"sleep", u"value", u"x", ini), u"3000");
  EXPECT_EQ(Get(u"FAX", u"NAME", u"x", ini), u"  spaced  ");
  EXPECT_EQ(Get(u"Fax", u"Missing", u"fallback  ", ini), u"fallback") << "trailing blanks of the default go";
  EXPECT_EQ(Get(u"Fax", u"Missing", nullptr, ini), u"");
  EXPECT_EQ(Get(u"Nowhere", u"VALUE", u"d", Write("other.ini", "")), u"d");
}

TEST_F(ProfileTest, CutsValuesAndListsToTheBuffer) {
  auto ini = Write("a.ini", "[S]\nKey=abcdef\nK2=x\n[T]\n");
  std::u16string out(4, u'#');
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"Key", u"", out.data(), 4, ini.c_str()), 3u);
  EXPECT_EQ(out, std::u16string(u"abc\0", 4));

  std::u16string keys(16, u'#');
  EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, u"", keys.data(), 16, ini.c_str()), 7u);
  EXPECT_EQ(keys.substr(0, 8), std::u16string(u"Key\0K2\0\0", 8));

  std::u16string cut(5, u'#');
  EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, u"", cut.data(), 5, ini.c_str()), 3u);
  EXPECT_EQ(cut, std::u16string(u"Key\0\0", 5)) << "a cut list ends with two terminators";

  std::u16string sections(16, u'#');
  EXPECT_EQ(GetPrivateProfileSectionNamesW(sections.data(), 16, ini.c_str()), 4u);
  EXPECT_EQ(sections.substr(0, 5), std::u16string(u"S\0T\0\0", 5));
}

TEST_F(ProfileTest, ParsesIntegersAsWindowsDoes) {
  struct Case {
    const char* value;
    UINT expected;
  };
  const Case cases[] = {
      {"42", 42}, {"  7", 7}, {"12ab", 12}, {"ab", 0}, {"-1", 0xFFFFFFFFu}, {"+5", 5}, {"0x10", 0}, {"", 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto ini = Write("n.ini", std::string("[N]\nKey=") + c.value + "\n");
    EXPECT_EQ(GetPrivateProfileIntW(u"N", u"key", 99, ini.c_str()), c.expected);
  }
  auto ini = Write("n.ini", "[N]\n");
  EXPECT_EQ(GetPrivateProfileIntW(u"N", u"Missing", -3, ini.c_str()), static_cast<UINT>(-3));
}

TEST_F(ProfileTest, DecodesAnsiUtf8AndUtf16Files) {
  // "日本" in code page 932, UTF-8 with its mark, and UTF-16LE with its mark.
  auto ansi = Write("ansi.ini", "[S]\nName=\x93\xfa\x96\x7b\n");
  auto utf8 = Write("utf8.ini", "\xEF\xBB\xBF[S]\nName=\xE6\x97\xA5\xE6\x9C\xAC\n");
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"[S]\nName=\u65e5\u672c\n")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  auto wide = Write("wide.ini", utf16);
  for (const auto& file : {ansi, utf8, wide}) {
    SCOPED_TRACE(Utf16ToUtf8(file));
    EXPECT_EQ(Get(u"S", u"Name", u"", file), u"\u65e5\u672c");
  }
}

TEST_F(ProfileTest, ReadsAfreshAndFindsBareNamesInTheWindowsFolder) {
  Write("bare.ini", "[S]\nK=1\n");
  EXPECT_EQ(Get(u"S", u"K", u"", u"bare.ini"), u"1");
  Write("bare.ini", "[S]\nK=2\n");
  EXPECT_EQ(Get(u"S", u"K", u"", u"bare.ini"), u"2") << "nothing is cached";

  SetLastError(0);
  EXPECT_EQ(Get(u"S", u"K", u"none", FromPath(root_.path() / "missing.ini")), u"none");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, AnsiFormsConvertThroughTheCodePage) {
  auto ini = Write("ansi.ini", "[S]\nName=\x93\xfa\x96\x7b\nNum=15\n");
  std::string file = Utf16ToUtf8(ini);  // ASCII path
  char out[16] = {};
  EXPECT_EQ(GetPrivateProfileStringA("S", "Name", "", out, sizeof(out), file.c_str()), 4u);
  EXPECT_STREQ(out, "\x93\xfa\x96\x7b");
  EXPECT_EQ(GetPrivateProfileIntA("S", "Num", 0, file.c_str()), 15u);
}

TEST_F(ProfileTest, TheUsersProfileIsWinIniOfTheWindowsFolder) {
  EXPECT_EQ(GetProfileIntW(u"intl", u"iMeasure", 1), 1u) << "no win.ini: the default";
  Write("win.ini", "[intl]\r\niMeasure=0\r\nsCountry=Japan\r\n");
  EXPECT_EQ(GetProfileIntW(u"INTL", u"imeasure", 1), 0u);
  std::u16string out(16, u'#');
  EXPECT_EQ(GetProfileStringW(u"intl", u"sCountry", u"", out.data(), 16), 5u);
  EXPECT_EQ(out.substr(0, 5), u"Japan");
}

}  // namespace
}  // namespace platform
