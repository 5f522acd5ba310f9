// Option availability and conflict rules of the property sheets.
//
// The settings record carries the whole paper-handling option set of the
// device family although the pages show only paper, resolution and fax
// choices. Whenever a page changes one setting, a rule here brings the
// others back into a combination the device accepts. Every rule works on the
// sheet's DRVSETTINGS and answers TRUE when it changed at least one field,
// so that the page redraws.
#pragma once

#include <array>
#include <optional>

#include "caddow/settings_records.h"

namespace caddow {

// ---- Feature tables ----

// Columns of the paper and media feature tables (1-based, as the device
// documentation numbers them). 6, 9 and 10 are carried but not consulted.
enum FeatureColumn : int {
  kColManualTray = 1,
  kColAutoSource = 2,
  kColCassettes = 3,
  kColCabinet = 4,  // paper cabinet and roof cassette
  kColDuplex = 5,
  kColUpperBin = 7,  // the upper bin of the 2-bin tray
  kColShift = 8,
  kColOneStaple = 11,
  kColTwoStaplesA = 12,
  kColTwoStaplesB = 13,
  kColPunchA = 14,
  kColPunchB = 15,
  kColRotateSort = 16,
  kColCassetteDuplex = 17,
};

// PaperFeature: the flag of `column` for an own paper code (0..16); a code
// outside the table has every flag 0.
bool PaperFeature(LONG own_code, int column);
// MediaFeature: the flag of `column` (1..10) for media type 0..3; type 4
// (postcard) and any other have every flag 0.
bool MediaFeature(LONG media_type, int column);
// The column that says whether a paper-source choice is possible: 0 automatic
// -> 2, 1..5 cassettes -> 3, 6 manual tray -> 1, 7 and 8 -> 4; none for others.
std::optional<int> SourceKindColumn(LONG paper_source);

// ---- Derived values ----

// The paper the job comes out on: the paper size when its flag is set and it
// is not -1, else the document size.
LONG OutputPaper(const DRVSETTINGS& settings);
// The orientation of the sheet: two and eight pages a sheet turn it.
LONG EffectiveOrientation(const DRVSETTINGS& settings);
// Letter (3) with the US measurement, else A4 (0).
LONG DefaultPaperCodeForRules();
// A paper that takes cassettes and duplex duplexes from a cassette only with
// column 17; any other paper passes.
bool CassetteDuplexCheck(LONG own_code);

// ---- Availability tests (all on the output paper) ----

bool IsSourceAllowed(const DRVSETTINGS& settings);
bool IsCoverSourceAllowed(const DRVSETTINGS& settings);
bool IsDuplexAllowed(const DRVSETTINGS& settings);
bool IsShiftAllowed(const DRVSETTINGS& settings);
bool IsStapleAllowed(const DRVSETTINGS& settings);
// The paper-table column the staple test reads for a staple position: 3 uses
// 12 on a portrait sheet and 13 on a landscape one, 4 and 5 the other way
// round, every other position 11.
int StapleColumn(const DRVSETTINGS& settings, LONG position);
bool IsPunchAllowed(const DRVSETTINGS& settings);
bool IsRotateSortAllowed(const DRVSETTINGS& settings);
// Whether the media type allows the paper-source choice's kind.
bool IsSourceAllowedForMedia(const DRVSETTINGS& settings);
// Papers offered for booklet printing: none.
inline constexpr std::array<LONG, 0> kBookletPapers{};

// The staple position and punch kind that the binding edge suggests.
LONG DefaultStaplePosition(const DRVSETTINGS& settings);
LONG DefaultPunchKind(const DRVSETTINGS& settings);

// ---- Rules ----

BOOL ApplyPaperRules(DRVSETTINGS& settings);
BOOL ApplyOrientationRules(DRVSETTINGS& settings);
BOOL ApplyZoomRules(DRVSETTINGS& settings);
BOOL ApplySourceRules(DRVSETTINGS& settings);
BOOL ApplyMediaRules(DRVSETTINGS& settings);
// Always TRUE: the cover-sheet page redraws in any case.
BOOL ApplyCoverRules(DRVSETTINGS& settings);
BOOL ApplyDeviceOptionRules(DRVSETTINGS& settings);
// `optional_function` is the queue's OptionalFunction value, or nothing when
// it cannot be read.
BOOL ApplyFunctionRules(DRVSETTINGS& settings, std::optional<DWORD> optional_function);
BOOL ApplyUserRules(DRVSETTINGS& settings);

}  // namespace caddow
