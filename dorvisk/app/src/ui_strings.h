// The send dialog's user-interface texts, loaded once at start-up of the send
// mode: from the program's language file where it has them, else from the
// program's own string table (which holds the Japanese texts).
#pragma once

#include <array>

#include "classlib/cstring.h"
#include "dorvisk/address_item.h"

namespace dorvisk {

// Where the address-book page's tab captions begin in the string table: the
// kana rows (Japanese) or letter groups (English), then "other", "search
// result" and "group".
inline constexpr UINT kFirstTabCaptionId = 2101;
inline constexpr int kJapaneseRowTabs = 10;
inline constexpr int kEnglishRowTabs = 8;
inline constexpr int kTabCaptionPlaces = 14;

struct __TAG_UISTRING__ {
  CString m_sWindowTitle;  // 2001

  struct SendView {
    // 2002 to 2013, then 2055: the two page tabs, the lists' frame, the
    // Delete, Send, Cancel, Save Setting and Clear buttons, the FAX, TO, CC,
    // BCC and GROUP list labels.
    std::array<CString, 13> m_sTexts;
    __TAG_AI__ m_Columns;  // the list columns' titles
  } m_SendView;

  struct AddressBookPage {
    // 2028 to 2031 (add to FAX, TO, CC, BCC), then "ReTry".
    std::array<CString, 5> m_sButtons;
    // The manual-entry frame, cover-page heading, fax-number, e-mail, name
    // and company labels; five empty.
    std::array<CString, 11> m_sManualEntry;
    // The address-book frame, filter, personal, shared, name, company, text
    // search and search button; then three texts only language files carry.
    std::array<CString, 11> m_sAddressBook;
    int m_nTabCount = 0;
    std::array<CString, kTabCaptionPlaces> m_sTabCaptions;
    __TAG_AI__ m_Columns;  // a copy of the send view's
  } m_AddressBook;

  // The other-settings page: cover page, subject, message body, file format
  // and transmission report texts (2032 to 2045 with 2049 to 2051 between).
  std::array<CString, 17> m_sOtherSettings;

  // 2120 About menu item, 2121 About box title, 2200 authentication failed,
  // 2201 printer communication error, 2202, 2203, 2204 and, last, the
  // language file's version text.
  std::array<CString, 8> m_sMessages;

  const CString& AboutMenuItem() const { return m_sMessages[0]; }
  const CString& AboutTitle() const { return m_sMessages[1]; }
  const CString& LanguageVersion() const { return m_sMessages[7]; }
};

// Fills `strings` from the program module's language file and string table
// and returns the language mode: 1 when text 2000 reads "Japanese" (any
// case), else 0. The language file is released before it returns.
int LoadUIStrings(__TAG_UISTRING__& strings, HMODULE program);

}  // namespace dorvisk
