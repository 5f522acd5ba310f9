#include "platform/base/string_type.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/last_error.h"

namespace {

WORD TypeOf(std::u16string_view character) {
  WORD types[2] = {};
  EXPECT_TRUE(GetStringTypeExW(LOCALE_SYSTEM_DEFAULT, CT_CTYPE3, character.data(),
                               static_cast<int>(character.size()), types));
  return types[0];
}

TEST(StringType, TheWidthTypesOfJapaneseText) {
  struct Case {
    const char16_t* character;
    WORD set;
    WORD clear;
  };
  const Case cases[] = {
      {u"a", C3_HALFWIDTH, C3_FULLWIDTH | C3_HIRAGANA | C3_IDEOGRAPH},
      {u"あ", C3_HIRAGANA | C3_FULLWIDTH, C3_KATAKANA | C3_HALFWIDTH},
      {u"ア", C3_KATAKANA | C3_FULLWIDTH, C3_HALFWIDTH | C3_HIRAGANA},
      {u"ｱ", C3_KATAKANA | C3_HALFWIDTH, C3_FULLWIDTH},
      {u"漢", C3_IDEOGRAPH | C3_FULLWIDTH, C3_HALFWIDTH},
      {u"Ａ", C3_FULLWIDTH, C3_HALFWIDTH},
      {u"\U00020B9F", C3_IDEOGRAPH | C3_FULLWIDTH, 0},  // a supplementary ideograph, as a pair
      {u"\u0301", C3_NONSPACING, C3_FULLWIDTH},
      {u"é", 0, C3_FULLWIDTH | C3_HALFWIDTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.character).size());
    const WORD type = TypeOf(c.character);
    EXPECT_EQ(type & c.set, c.set);
    EXPECT_EQ(type & c.clear, 0);
  }
}

TEST(StringType, OnlyTheThirdTypeIsAnswered) {
  WORD types[4] = {};
  EXPECT_FALSE(GetStringTypeExW(LOCALE_SYSTEM_DEFAULT, CT_CTYPE1, u"a", 1, types));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_FALSE(GetStringTypeExW(LOCALE_SYSTEM_DEFAULT, CT_CTYPE3, u"a", 0, types));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(GetStringTypeExW(LOCALE_SYSTEM_DEFAULT, CT_CTYPE3, u"aあ", -1, types));
  EXPECT_EQ(types[2], 0) << "the terminator is typed too";
}

TEST(CharNext, StepsOverPairsAndCombiningSequencesWhole) {
  const char16_t text[] = u"e\u0301\u0300x\U0001F600y";
  const char16_t* at = text;
  at = CharNextW(at);
  EXPECT_EQ(*at, u'x') << "the accent marks go with their letter";
  at = CharNextW(at);
  at = CharNextW(at);
  EXPECT_EQ(*at, u'y') << "a surrogate pair is one step";
  at = CharNextW(at);
  EXPECT_EQ(CharNextW(at), at) << "the terminator stays";
}

}  // namespace
