// The feature tables behind the option rules, the values derived from the
// settings, and the availability tests.
#include <algorithm>
#include <cstddef>

#include "driver_common/measure.h"
#include "driver_common/option_rules.h"

namespace caddow {
namespace {

constexpr int kPaperColumns = 17;
constexpr int kMediaColumns = 10;

struct PaperFeatureRow {
  LONG own_code;
  BYTE flags[kPaperColumns];
};

// clang-format off
constexpr PaperFeatureRow kPaperFeatureTable[] = {
  // code   1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17
  { 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
  {12, {1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
  { 4, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  {11, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  { 6, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  { 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
  { 1, {1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
  { 2, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  { 8, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  { 9, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
  {14, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  {13, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
  {10, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  { 7, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  { 5, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  {15, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  {16, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// Plain paper allows everything; transparency, thick and the fourth type
// only manual tray, automatic source and shift output (and the unused 6, 9).
constexpr BYTE kMediaFeatureTable[][kMediaColumns] = {
  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
  {1, 1, 0, 0, 0, 1, 0, 1, 1, 0},
  {1, 1, 0, 0, 0, 1, 0, 1, 1, 0},
  {1, 1, 0, 0, 0, 1, 0, 1, 1, 0},
};
// clang-format on

constexpr LONG kOwnCodeA5 = 1;
constexpr LONG kOwnCodeHalfLetter = 12;
constexpr LONG kOwnCodeLetter = 3;
constexpr LONG kOwnCodeLedger = 11;
constexpr LONG kSourceAutomatic = 0;
constexpr LONG kSourceManual = 6;

bool IsSmallSheet(LONG own_code) { return own_code == kOwnCodeA5 || own_code == kOwnCodeHalfLetter; }

bool IsPortrait(const DRVSETTINGS& settings) { return EffectiveOrientation(settings) == DMORIENT_PORTRAIT; }

// The source test for one paper-source choice.
bool SourceChoiceAllowed(const DRVSETTINGS& settings, LONG source) {
  const LONG paper = OutputPaper(settings);
  auto column = SourceKindColumn(source);
  if (!column || !PaperFeature(paper, *column)) return false;
  if (settings.Blocks.Duplex != 0 && source != kSourceAutomatic && source != kSourceManual) {
    return CassetteDuplexCheck(paper);
  }
  return true;
}

}  // namespace

bool PaperFeature(LONG own_code, int column) {
  if (column < 1 || column > kPaperColumns) return false;
  for (const PaperFeatureRow& row : kPaperFeatureTable) {
    if (row.own_code == own_code) return row.flags[column - 1] != 0;
  }
  return false;
}

bool MediaFeature(LONG media_type, int column) {
  if (column < 1 || column > kMediaColumns) return false;
  if (media_type < 0 || static_cast<std::size_t>(media_type) >= std::size(kMediaFeatureTable)) return false;
  return kMediaFeatureTable[media_type][column - 1] != 0;
}

std::optional<int> SourceKindColumn(LONG paper_source) {
  if (paper_source == 0) return kColAutoSource;
  if (paper_source >= 1 && paper_source <= 5) return kColCassettes;
  if (paper_source == 6) return kColManualTray;
  if (paper_source == 7 || paper_source == 8) return kColCabinet;
  return std::nullopt;
}

LONG OutputPaper(const DRVSETTINGS& settings) {
  const DRVBLOCKS& b = settings.Blocks;
  return b.PaperSizeFlag == 1 && b.PaperSize != -1 ? b.PaperSize : b.DocumentSize;
}

LONG EffectiveOrientation(const DRVSETTINGS& settings) {
  const DRVBLOCKS& b = settings.Blocks;
  if (b.Nup != 1 && b.Nup != 5) return b.Orientation;
  return b.Orientation == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
}

LONG DefaultPaperCodeForRules() { return driver_common::IsUSMeasure() ? 3 : 0; }

bool CassetteDuplexCheck(LONG own_code) {
  if (PaperFeature(own_code, kColCassettes) && PaperFeature(own_code, kColDuplex)) {
    return PaperFeature(own_code, kColCassetteDuplex);
  }
  return true;
}

bool IsSourceAllowed(const DRVSETTINGS& settings) { return SourceChoiceAllowed(settings, settings.Blocks.PaperSource); }

bool IsCoverSourceAllowed(const DRVSETTINGS& settings) {
  return SourceChoiceAllowed(settings, settings.Blocks.CoverSheetSource);
}

bool IsDuplexAllowed(const DRVSETTINGS& settings) {
  const DRVBLOCKS& b = settings.Blocks;
  const LONG paper = OutputPaper(settings);
  if (!PaperFeature(paper, kColDuplex)) return false;
  if (IsSmallSheet(paper) && (b.ShiftOutput != 0 || b.Staple != 0)) return false;
  if (b.PaperSource != kSourceAutomatic && b.PaperSource != kSourceManual) return CassetteDuplexCheck(paper);
  return true;
}

bool IsShiftAllowed(const DRVSETTINGS& settings) {
  const LONG paper = OutputPaper(settings);
  if (!PaperFeature(paper, kColShift)) return false;
  return !(IsSmallSheet(paper) && settings.Blocks.Duplex != 0);
}

namespace {

bool StaplePositionAllowed(const DRVSETTINGS& settings, LONG position) {
  const LONG paper = OutputPaper(settings);
  if (!PaperFeature(paper, StapleColumn(settings, position))) return false;
  return !(IsSmallSheet(paper) && settings.Blocks.Duplex != 0);
}

bool PunchKindAllowed(const DRVSETTINGS& settings, LONG kind) {
  const LONG paper = OutputPaper(settings);
  const bool portrait = IsPortrait(settings);
  switch (kind) {
    case 1:
    case 3: return PaperFeature(paper, portrait ? kColPunchB : kColPunchA);
    case 2: return PaperFeature(paper, portrait ? kColPunchA : kColPunchB);
    case 4:
    case 6: return portrait ? paper == kOwnCodeLetter : paper == kOwnCodeLedger;
    case 5: return portrait ? paper == kOwnCodeLedger : paper == kOwnCodeLetter;
    default: return PaperFeature(paper, kColPunchA);
  }
}

}  // namespace

int StapleColumn(const DRVSETTINGS& settings, LONG position) {
  const bool portrait = IsPortrait(settings);
  if (position == 3) return portrait ? kColTwoStaplesA : kColTwoStaplesB;
  if (position == 4 || position == 5) return portrait ? kColTwoStaplesB : kColTwoStaplesA;
  return kColOneStaple;
}

bool IsStapleAllowed(const DRVSETTINGS& settings) {
  return StaplePositionAllowed(settings, settings.Blocks.StaplePosition);
}

bool IsPunchAllowed(const DRVSETTINGS& settings) { return PunchKindAllowed(settings, settings.Blocks.PunchKind); }

bool IsRotateSortAllowed(const DRVSETTINGS& settings) {
  const LONG paper = OutputPaper(settings);
  if (!PaperFeature(paper, kColRotateSort)) return false;
  return settings.Blocks.Duplex == 0 || CassetteDuplexCheck(paper);
}

bool IsSourceAllowedForMedia(const DRVSETTINGS& settings) {
  auto column = SourceKindColumn(settings.Blocks.PaperSource);
  return column && MediaFeature(settings.Blocks.MediaType, *column);
}

LONG DefaultStaplePosition(const DRVSETTINGS& settings) {
  const DRVBLOCKS& b = settings.Blocks;
  const bool one_staple = b.StaplePosition == 1 || b.StaplePosition == 2;
  LONG position = 1;
  switch (b.BindingEdge) {
    case 0: position = one_staple ? b.StaplePosition : 3; break;
    case 1: position = one_staple ? 1 : 4; break;
    case 2: position = one_staple ? 2 : 5; break;
    default: position = 1; break;
  }
  if (b.Staple == 0 && !StaplePositionAllowed(settings, position)) {
    // With staple off, the edge alone decides.
    if (b.BindingEdge == 0 || b.BindingEdge == 1 || b.BindingEdge == 3) position = 1;
    if (b.BindingEdge == 2) position = 2;
  }
  return position;
}

LONG DefaultPunchKind(const DRVSETTINGS& settings) {
  const DRVBLOCKS& b = settings.Blocks;
  const bool corner_kind = b.PunchKind >= 4 && b.PunchKind <= 6;
  LONG kind = 1;
  switch (b.BindingEdge) {
    case 0: kind = corner_kind ? 5 : 2; break;
    case 1: kind = corner_kind ? 4 : 1; break;
    case 2: kind = corner_kind ? 6 : 3; break;
    case 3: kind = 2; break;
    default: kind = 1; break;
  }
  if (b.Punch == 0 && !PunchKindAllowed(settings, kind)) {
    std::optional<LONG> candidate;
    if (b.BindingEdge == 0 || b.BindingEdge == 3) candidate = 1;
    if (b.BindingEdge == 1 || b.BindingEdge == 2) candidate = 2;
    if (candidate && PunchKindAllowed(settings, *candidate)) kind = *candidate;
  }
  return kind;
}

}  // namespace caddow
