// The maps between the codes a DEVMODE carries and the indexes the settings
// keep, in both directions, and the paper-table lookups by index.
#pragma once

#include <optional>

#include "caddow/settings_records.h"

namespace driver_common {

// Kinds of CodeToIndex.
inline constexpr int kCodeKindPaper = 0;       // DMPAPER -> paper row
inline constexpr int kCodeKindSource = 1;      // bin code -> SourceTable index
inline constexpr int kCodeKindResolution = 2;  // dmPrintQuality -> ResolutionTable row
inline constexpr int kCodeKindCodeA = 3;       // private header 224 -> settings index
inline constexpr int kCodeKindCodeB = 4;       // private header 228 -> settings index

// Kinds of IndexToCode.
inline constexpr int kIndexKindBin = 0;        // SourceTable index -> bin code
inline constexpr int kIndexKindSource = 1;     // source index as stored
inline constexpr int kIndexKindDmPaper = 2;    // paper row -> DMPAPER
inline constexpr int kIndexKindCodeA = 3;      // settings index -> private header 224
inline constexpr int kIndexKindCodeB = 4;      // settings index -> private header 228
inline constexpr int kIndexKindOwnPaper = 5;   // paper row -> own paper code

// CodeToIndex maps a DEVMODE code to its settings index. Unknown codes: a
// paper gives the first row whose own code is 0 (else the default row), a
// source or a resolution 0; code A maps 0 -> 2, 2 -> 0, all else -> 1; code B
// maps 1..3 to themselves, 11 -> 4, all else -> 0. An unknown kind gives 0.
LONG CodeToIndex(int kind, LONG code);

// IndexToCode maps a settings index back. A source index outside 0..7 gives
// bin code 15 (the roof cassette has no bin of its own); a paper row outside
// the table is read as the default row; code A maps 0 -> 2, 2 -> 0, else 1;
// code B maps 1..3 to themselves, 4 -> 11, else 0; kind 1 gives a source index
// 0..7 as it is and 0 for anything else. An unknown kind gives 0.
LONG IndexToCode(int kind, LONG index);

// GetPaperIndex is the row with the own code `own_code`; else the last row
// whose own code is 0, else row 0.
std::size_t GetPaperIndex(LONG own_code);

// GetPaperSizeEntry is the size entry of a paper row for orientation 1
// (portrait) or 2 (landscape); any other orientation, or a row outside the
// table, gives the portrait entry of the default row.
const PAPERSIZEENTRY& GetPaperSizeEntry(LONG row, LONG orientation);

// The page's resolution choice that a DEVMODE print quality reads as: 200 or
// 203 -> 0, 300 -> 1, 400 or 406 -> 2, 600 -> 3; nothing for other values.
std::optional<LONG> ResolutionChoiceFromQuality(LONG print_quality);

}  // namespace driver_common
