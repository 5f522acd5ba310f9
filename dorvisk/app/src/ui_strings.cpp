#include "ui_strings.h"

#include <cstddef>

#include "dorvisk/program_log.h"
#include "lrc/lrc_glue.h"
#include "platform/base/memory.h"

namespace dorvisk {
namespace {

// A text of a record: loaded by string id, a fixed text, or left empty.
struct TextSource {
  UINT id = 0;
  const char16_t* fixed = nullptr;
};

CString Load(UINT id) {
  CString text;
  LrcLookupString(text, id);
  return text;
}

template <std::size_t N>
void LoadAll(std::array<CString, N>& texts, const TextSource (&sources)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (sources[i].fixed) texts[i] = sources[i].fixed;
    else if (sources[i].id != 0) texts[i] = Load(sources[i].id);
    else texts[i].Empty();
  }
}

constexpr TextSource kSendView[13] = {{2002}, {2003}, {2004}, {2005}, {2006}, {2007}, {2008},
                                      {2009}, {2010}, {2011}, {2012}, {2013}, {2055}};
constexpr TextSource kButtons[5] = {{2028}, {2029}, {2030}, {2031}, {0, u"ReTry"}};
constexpr TextSource kManualEntry[11] = {{2022}, {2025}, {2023}, {2024}, {2026}, {2027}};
constexpr TextSource kAddressBook[11] = {{2014}, {2017}, {2018}, {2019}, {2020}, {2021},
                                         {2015}, {2016}, {2047}, {2046}, {2048}};
constexpr TextSource kOtherSettings[17] = {{2032}, {2033}, {2034}, {2035}, {2036}, {2037},
                                           {2038}, {2049}, {2050}, {2051}, {2039}, {2040},
                                           {2041}, {2042}, {2043}, {2044}, {2045}};
// The last place, the language version, is not a string id.
constexpr TextSource kMessages[8] = {{2120}, {2121}, {2200}, {2201}, {2202}, {2203}, {2204}};

void LoadColumns(__TAG_AI__& columns) {
  columns = __TAG_AI__();
  columns.m_sId = u"ID";
  columns.m_sCompany = Load(2091);
  columns.m_sCompanyReading = u"Company Name Kana";
  columns.m_sName = Load(2092);
  columns.m_sNameReading = u"Name Kana";
  columns.m_sFaxNumber = Load(2093);
  columns.m_sMailAddress = Load(2094);
}

// The row tabs of the language mode fill the first places, "other", "search
// result" and "group" follow; the count covers the rows, "other" and
// "search result", so the group caption lies at the place it gives.
void LoadTabs(__TAG_UISTRING__::AddressBookPage& page, int language_mode) {
  const int rows = language_mode == 1 ? kJapaneseRowTabs : kEnglishRowTabs;
  for (CString& caption : page.m_sTabCaptions) caption.Empty();
  int place = 0;
  for (int row = 0; row < rows; ++row) page.m_sTabCaptions[place++] = Load(kFirstTabCaptionId + row);
  for (UINT id = 2111; id <= 2113; ++id) page.m_sTabCaptions[place++] = Load(id);
  page.m_nTabCount = rows + 2;
}

}  // namespace

int LoadUIStrings(__TAG_UISTRING__& strings, HMODULE program) {
  OpenLrcForModule(program);
  int language_mode = 0;
  if (Load(2000).CompareNoCase(u"Japanese") == 0) {
    language_mode = 1;
    LogPrintf(u"Mode=Japanese\n");
  } else {
    LogPrintf(u"Mode=English\n");
  }
  strings.m_sWindowTitle = Load(2001);
  LoadAll(strings.m_SendView.m_sTexts, kSendView);
  LoadColumns(strings.m_SendView.m_Columns);
  LoadAll(strings.m_AddressBook.m_sButtons, kButtons);
  LoadAll(strings.m_AddressBook.m_sManualEntry, kManualEntry);
  LoadAll(strings.m_AddressBook.m_sAddressBook, kAddressBook);
  LoadTabs(strings.m_AddressBook, language_mode);
  strings.m_AddressBook.m_Columns = strings.m_SendView.m_Columns;
  LoadAll(strings.m_sOtherSettings, kOtherSettings);
  LoadAll(strings.m_sMessages, kMessages);
  WCHAR* version = LrcVersionText(CurrentLrcFile());
  strings.m_sMessages[7] = version ? version : u"-";
  if (version) LocalFree(version);
  ReleaseLrcReader(&CurrentLrcFile());
  return language_mode;
}

}  // namespace dorvisk
