// UTF-8 and the ANSI code page, both ways, under the machine's code page.
#include <gtest/gtest.h>

#include <string_view>

#include "codec_call.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

struct CodePageCase {
  const char* code_page;
  std::string_view utf8;
  std::string_view ansi;
};

TEST(FennorCodePage, ConvertsBothWaysUnderTheMachineCodePage) {
  static constexpr CodePageCase kCases[] = {
      {"932", "abc", "abc"},
      {"932", "\xe3\x81\x82\xe6\xbc\xa2", "\x82\xa0\x8a\xbf"},  // あ漢
      {"1252", "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80"},      // café €
      {"932", "", ""},
  };
  for (const CodePageCase& test : kCases) {
    SCOPED_TRACE(test.code_page);
    platform::testing::TempMachineRoot root;
    root.WriteMachineIni(std::string("AnsiCodePage=") + test.code_page + "\n");
    const auto ansi = RunByteCodec(QelUTF8ToMBCS, test.utf8);
    ASSERT_EQ(ansi.status, FENNOR_SUCCESS);
    EXPECT_EQ(ansi.text, test.ansi);
    EXPECT_TRUE(ansi.terminated || ansi.text.empty());
    const auto utf8 = RunByteCodec(QelMBCSToUTF8, test.ansi);
    ASSERT_EQ(utf8.status, FENNOR_SUCCESS);
    EXPECT_EQ(utf8.text, test.utf8);
  }
}

TEST(FennorCodePage, CharacterTheCodePageLacksBecomesDefault) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("AnsiCodePage=1252\n");
  const auto ansi = RunByteCodec(QelUTF8ToMBCS, "a\xe3\x81\x82");
  ASSERT_EQ(ansi.status, FENNOR_SUCCESS);
  EXPECT_EQ(ansi.text, "a?");
}

TEST(FennorCodePage, UndecodableInputFails) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("AnsiCodePage=932\n");
  EXPECT_EQ(RunByteCodec(QelUTF8ToMBCS, "a\xff").status, FENNOR_ERROR);
  EXPECT_EQ(RunByteCodec(QelUTF8ToMBCS, "\xc0\xaf").status, FENNOR_ERROR);  // overlong '/'
  EXPECT_EQ(RunByteCodec(QelMBCSToUTF8, "a\x82").status, FENNOR_ERROR);     // lead byte without trail
}

}  // namespace
}  // namespace fennor::testing
