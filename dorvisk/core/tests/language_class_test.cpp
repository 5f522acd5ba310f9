/*
 * Builds the address book's class table for a language, then checks which tab a reading falls
 * under. TabSizes counts the entries on each tab, checking the table's shape without listing all
 * its entries. The reading tables give each sample its expected tab, with -1 for readings that
 * belong to none. Building also writes a log entry naming the language, which LoggedProgram reads
 * back.
 */
#include "dorvisk/language_class.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "log_reader.h"
#include "platform/base/unicode.h"

namespace {

struct Reading {
  const char16_t* reading;
  int tab;
};

// at() makes an entry whose tab lies outside 0..tabs-1 throw instead of writing past the vector.
std::vector<int> TabSizes(const CLanguageClassArray& table, int tabs) {
  std::vector<int> sizes(static_cast<std::size_t>(tabs), 0);
  for (INT_PTR i = 0; i < table.GetSize(); ++i) ++sizes.at(static_cast<std::size_t>(table[i].tab));
  return sizes;
}

TEST(LanguageClassTest, TablesHoldTheirEntriesPerTab) {
  dorvisk::testing::LoggedProgram program;
  CLanguageClassArray table;
  table.Add({CString(u"x"), 3});  // an old table is emptied first
  BuildLanguageClassTable(kLanguageJapanese, table);
  EXPECT_EQ(table.GetSize(), 208);
  // Ten tabs for Japanese, one per kana row, adding up to 208 entries.
  EXPECT_EQ(TabSizes(table, 10), (std::vector<int>{25, 25, 25, 25, 15, 35, 15, 15, 15, 13}));
  EXPECT_EQ(table[0].text, u"あ");
  EXPECT_EQ(table[207].text, u"ﾝ");
  BuildLanguageClassTable(kLanguageEnglish, table);
  EXPECT_EQ(table.GetSize(), 104);
  EXPECT_EQ(TabSizes(table, 8), (std::vector<int>{12, 12, 12, 12, 12, 16, 12, 16}));
  // A language number other than the Japanese one gets the English table, and its log entry says
  // English as well.
  BuildLanguageClassTable(7, table);
  EXPECT_EQ(table.GetSize(), 104);
  const auto entries = program.EntriesFrom(u"アドレス帳分類テーブル");
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"アドレス帳分類テーブル -> 日本語\r\n",
                                                  u"アドレス帳分類テーブル -> 英語\r\n",
                                                  u"アドレス帳分類テーブル -> 英語\r\n"}));
}

TEST(LanguageClassTest, JapaneseReadingsFallIntoTheKanaRows) {
  CLanguageClassArray table;
  BuildLanguageClassTable(kLanguageJapanese, table);
  // Half-width, katakana and hiragana forms of a reading land on the same tab, and so do voiced
  // and small forms. A reading that starts with ヴ, a small tsu, a long-vowel mark, small wa,
  // half-width small a, Latin, a digit, kanji, or nothing at all gives -1.
  constexpr Reading kReadings[] = {
      {u"ｶﾄｳ", 1},     {u"カトウ", 1},   {u"かとう", 1},   {u"がっこう", 1}, {u"ガス", 1},
      {u"ﾘｺｰ", 8},     {u"あべ", 0},     {u"ぁ", 0},       {u"ｱｵｷ", 0},      {u"さとう", 2},
      {u"ぢ", 3},      {u"にしだ", 4},   {u"ぱんだ", 5},   {u"ポスト", 5},   {u"ﾎﾝﾀﾞ", 5},
      {u"もり", 6},    {u"ょ", 7},       {u"ﾕｷ", 7},       {u"わたなべ", 9}, {u"ヲ", 9},
      {u"ﾝ", 9},       {u"ヴァイオリン", -1}, {u"っ", -1},  {u"ー", -1},      {u"ゎ", -1},
      {u"ｧ", -1},      {u"Sato", -1},    {u"1番", -1},     {u"", -1},        {u"東京", -1},
  };
  for (const Reading& r : kReadings) {
    // The UTF-8 copy shows the failing reading in gtest's message.
    SCOPED_TRACE(platform::Utf16ToUtf8(r.reading));
    EXPECT_EQ(FindLanguageClassTab(table, r.reading), r.tab);
  }
}

TEST(LanguageClassTest, EnglishReadingsFallIntoTheKeypadGroups) {
  CLanguageClassArray table;
  BuildLanguageClassTable(kLanguageEnglish, table);
  // Either case and full-width letters fold onto the same keypad group. A digit, underscore,
  // accented letter, kana or empty reading gives -1.
  constexpr Reading kReadings[] = {
      {u"quinn", 5}, {u"Quinn", 5}, {u"ｑｕｉｎｎ", 5}, {u"Ｑ", 5},  {u"adams", 0}, {u"Frank", 1},
      {u"ｇ", 2},    {u"Jones", 3}, {u"ｏ", 4},         {u"Smith", 5}, {u"ｖ", 6},    {u"Zed", 7},
      {u"ｗａｌｌ", 7}, {u"7-Eleven", -1}, {u"", -1},     {u"さとう", -1}, {u"_x", -1}, {u"Élan", -1},
  };
  for (const Reading& r : kReadings) {
    SCOPED_TRACE(platform::Utf16ToUtf8(r.reading));
    EXPECT_EQ(FindLanguageClassTab(table, r.reading), r.tab);
  }
}

}  // namespace
