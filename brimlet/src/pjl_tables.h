// The PJL value tables: which word a page setting becomes.
//
// Each table lists its words in index order and ends with a null entry; the
// default is the entry used when an index is out of range (logged, never a
// failure of the job).
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace brimlet {

struct PjlValueTable {
  const char16_t* const* words;  // ends with nullptr
  int default_index;
};

extern const PjlValueTable kEnterLanguageWords;
extern const PjlValueTable kSecurityWords;
extern const PjlValueTable kFaxBrowserWords;
extern const PjlValueTable kFaxItemWords;
extern const PjlValueTable kFaxTxDocWords;
extern const PjlValueTable kDuplexWords;
extern const PjlValueTable kStapleWords;
extern const PjlValueTable kStaplePointWords;
extern const PjlValueTable kPunchWords;
extern const PjlValueTable kPunchHolesWords;
extern const PjlValueTable kBindingWords;
extern const PjlValueTable kStackWords;
extern const PjlValueTable kEconoModeWords;
extern const PjlValueTable kOutputOrderWords;
extern const PjlValueTable kOutbinWords;
extern const PjlValueTable kImageFormatWords;
extern const PjlValueTable kCrissCrossWords;
extern const PjlValueTable kInTrayWords;
extern const PjlValueTable kMediaTypeWords;
extern const PjlValueTable kOrientationWords;
extern const PjlValueTable kPaperWords;
extern const PjlValueTable kPageDuplexWords;
extern const PjlValueTable kSlowSpeedWords;

// The word for `index`; an index outside the table logs its fallback and
// gives the table's default.
std::u16string_view PjlWord(const PjlValueTable& table, int index);

// Paper indexes that turn right when a sheet is turned by paper (A5, JISB5, HALFLETTER).
bool IsRightTurnPaper(int paper_index);

}  // namespace brimlet
