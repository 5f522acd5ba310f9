#include "ini_parser.h"

#include <gtest/gtest.h>

namespace platform::internal {
namespace {

TEST(IniParser, AppliesTheProfileRules) {
  const auto sections = ParseIni(
      u"\uFEFFstray=before any section\r\n"
      u"  [ Fax ]  \r\n"
      u"  Resolution =  200  \r\n"
      u"; comment=ignored\r\n"
      u"Quoted=\"  kept blanks  \"\r\n"
      u"Half=\"open\r\n"
      u"resolution=second is shadowed\r\n"
      u"NoEquals\r\n"
      u"[fax]\n"
      u"Resolution=shadowed section\n"
      u"[Other\n"
      u"Key=v=w\n");
  ASSERT_EQ(sections.size(), 3u);
  const IniSection* fax = FindIniSection(sections, u"FAX");
  ASSERT_NE(fax, nullptr);
  EXPECT_EQ(fax->name, u"Fax");
  EXPECT_EQ(FindIniEntry(*fax, u"RESOLUTION")->value, u"200");
  EXPECT_EQ(FindIniEntry(*fax, u"Quoted")->value, u"  kept blanks  ");
  EXPECT_EQ(FindIniEntry(*fax, u"Half")->value, u"\"open");
  ASSERT_NE(FindIniEntry(*fax, u"NoEquals"), nullptr);
  EXPECT_EQ(FindIniEntry(*fax, u"NoEquals")->value, u"");
  EXPECT_EQ(FindIniEntry(*fax, u"; comment"), nullptr);
  EXPECT_EQ(FindIniEntry(*fax, u"stray"), nullptr);

  const IniSection* other = FindIniSection(sections, u"other");
  ASSERT_NE(other, nullptr) << "a header without ']' takes the rest of its line";
  EXPECT_EQ(FindIniEntry(*other, u"key")->value, u"v=w");
}

}  // namespace
}  // namespace platform::internal
