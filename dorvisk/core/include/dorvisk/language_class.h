// The address-book index table: which first character of a reading puts an
// entry under which index tab of the address-book page.
//
// Japanese mode has the ten kana rows (a, ka, sa, ta, na, ha, ma, ya, ra, wa:
// tabs 0 to 9), English mode eight letter groups laid out like a telephone
// keypad (ABC, DEF, GHI, JKL, MNO, PQRS, TUV, WXYZ: tabs 0 to 7). A character
// in neither table, such as a digit, belongs to no tab.
#pragma once

#include "classlib/arrays.h"
#include "classlib/cstring.h"

// One entry: a character and its tab, counted from 0; -1 ends a built-in
// table and belongs to no tab.
struct __TAG__LANGUAGECLASS__ {
  CString text;
  int tab = -1;
};

using CLanguageClassArray = CArray<__TAG__LANGUAGECLASS__>;

// Language modes as the user-interface strings set them.
inline constexpr int kLanguageEnglish = 0;
inline constexpr int kLanguageJapanese = 1;

// Empties `table` and fills it with the entries of the Japanese table
// (language mode 1, 208 entries) or the English one (any other mode, 104
// entries), in table order, without the ending entry; logs which one.
void BuildLanguageClassTable(int language_mode, CLanguageClassArray& table);

// The tab of the first entry whose text begins `reading`, or -1 when none
// does (an empty reading included).
int FindLanguageClassTab(const CLanguageClassArray& table, const CString& reading);
