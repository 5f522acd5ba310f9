// The send dialog's texts: the language file where it has them, the
// program's own string table for the rest, and the tab layout of each
// language mode.
#include "ui_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "loaded_module_copy.h"
#include "lrc/lrc_glue.h"
#include "lrc_file_builder.h"
#include "lrc_test_fonts.h"
#include "temp_folder.h"

namespace dorvisk {
namespace {

class UIStringsTest : public lrc_test::WithTestFonts {
 protected:
  std::filesystem::path folder() const { return folder_.path() / "drivers"; }
  void WriteLanguageFile(std::vector<lrc_test::RecordSpec> records) {
    lrc_test::FileSpec file = lrc_test::GoodFile();
    file.sections[1].records = std::move(records);
    lrc_test::WriteLrcFile(folder() / "Caddow.lrc", lrc_test::BuildLrc(file));
  }

  platform::testing::TempFolder folder_;
  lrc_test::LoadedModuleCopy module_{folder_.path() / "drivers"};
};

TEST_F(UIStringsTest, WithoutALanguageFileTheStringTableGivesEnglishModeTabs) {
  ASSERT_NE(module_.module(), nullptr);
  __TAG_UISTRING__ strings;
  EXPECT_EQ(LoadUIStrings(strings, module_.module()), 0);
  EXPECT_EQ(strings.m_sWindowTitle, u"送信ダイアログ");
  const __TAG_UISTRING__::AddressBookPage& page = strings.m_AddressBook;
  EXPECT_EQ(page.m_nTabCount, 10);
  const char16_t* rows[] = {u"あ行", u"か行", u"さ行", u"た行", u"な行", u"は行", u"ま行", u"や行"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(page.m_sTabCaptions[i], rows[i]) << i;
  // "ら行" and "わ行" belong to the Japanese mode only: "other", "search
  // result" and "group" follow the eight rows, and the places behind the
  // group caption stay empty.
  EXPECT_EQ(page.m_sTabCaptions[8], u"その他");
  EXPECT_EQ(page.m_sTabCaptions[9], u"検索結果");
  EXPECT_EQ(page.m_sTabCaptions[page.m_nTabCount], u"グループ");
  for (int i = page.m_nTabCount + 1; i < kTabCaptionPlaces; ++i) EXPECT_TRUE(page.m_sTabCaptions[i].IsEmpty()) << i;
  const char16_t* buttons[] = {u"&FAX >", u"&TO >", u"&CC >", u"&BCC >", u"ReTry"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(page.m_sButtons[i], buttons[i]) << i;
  const __TAG_AI__& columns = strings.m_SendView.m_Columns;
  EXPECT_EQ(columns.m_sId, u"ID");
  EXPECT_EQ(columns.m_sCompanyReading, u"Company Name Kana");
  EXPECT_EQ(columns.m_sNameReading, u"Name Kana");
  EXPECT_FALSE(page.m_Columns != columns);
  // Every text a window shows has a default; only the texts that language
  // files alone supply stay empty.
  auto shown_texts_are_set = [](const auto& texts, std::initializer_list<int> language_file_only) {
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
      const bool file_only = std::find(language_file_only.begin(), language_file_only.end(), i) != language_file_only.end();
      EXPECT_EQ(texts[static_cast<std::size_t>(i)].IsEmpty(), file_only) << i;
    }
  };
  shown_texts_are_set(strings.m_SendView.m_sTexts, {});
  shown_texts_are_set(page.m_sManualEntry, {6, 7, 8, 9, 10});
  shown_texts_are_set(page.m_sAddressBook, {8, 9, 10});
  shown_texts_are_set(strings.m_sOtherSettings, {7, 8, 9});
  EXPECT_EQ(strings.m_SendView.m_sTexts[1], u"その他の設定");
  EXPECT_EQ(strings.m_sOtherSettings[15], u"Off");
  EXPECT_EQ(strings.m_sOtherSettings[16], u"On");
  EXPECT_EQ(columns.m_sFaxNumber, u"FAX番号");
  EXPECT_EQ(strings.m_sMessages[0], u"バージョン情報(&A)...");
  EXPECT_EQ(strings.m_sMessages[2], u"認証に失敗しました。");
  EXPECT_EQ(strings.m_sMessages[3], u"プリンターとの通信でエラーが発生しました。");
  EXPECT_EQ(strings.LanguageVersion(), u"-");
}

TEST_F(UIStringsTest, TheLanguageFileChoosesJapaneseModeAndItsTextsComeFirst) {
  WriteLanguageFile({{.id = 2000, .text = u"JAPANESE"},
                     {.id = 2001, .text = u"Send dialog"},
                     {.id = 2091, .text = u"Company"},
                     {.id = 2110, .text = u"Row WA"},
                     {.id = 2111, .text = u"Other"},
                     {.id = 2113, .text = u"Group"},
                     {.id = 2121, .text = u"About the send dialog"}});
  ASSERT_NE(module_.module(), nullptr);
  __TAG_UISTRING__ strings;
  EXPECT_EQ(LoadUIStrings(strings, module_.module()), 1);
  EXPECT_EQ(strings.m_sWindowTitle, u"Send dialog");
  const __TAG_UISTRING__::AddressBookPage& page = strings.m_AddressBook;
  EXPECT_EQ(page.m_nTabCount, 12);
  EXPECT_EQ(page.m_sTabCaptions[0], u"あ行");  // not in the file: the table's
  EXPECT_EQ(page.m_sTabCaptions[9], u"Row WA");
  EXPECT_EQ(page.m_sTabCaptions[10], u"Other");
  EXPECT_EQ(page.m_sTabCaptions[page.m_nTabCount], u"Group");
  EXPECT_EQ(page.m_Columns.m_sCompany, u"Company");
  EXPECT_EQ(strings.AboutTitle(), u"About the send dialog");
  // The file's version, marked because some texts came from the table.
  EXPECT_EQ(strings.LanguageVersion(), u"1.0.3.12 !");
  EXPECT_EQ(CurrentLrcFile(), nullptr);
}

}  // namespace
}  // namespace dorvisk
