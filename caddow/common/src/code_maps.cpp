#include "driver_common/code_maps.h"

#include "driver_common/paper_tables.h"

namespace driver_common {
namespace {

// The two private header codes and their settings indexes. Code A swaps its
// ends (0 <-> 2) and sends everything else to the middle; code B keeps 1..3
// and stores 11 as index 4.
LONG CodeAToIndex(LONG code) { return code == 0 ? 2 : code == 2 ? 0 : 1; }
LONG IndexToCodeA(LONG index) { return index == 0 ? 2 : index == 2 ? 0 : 1; }
LONG CodeBToIndex(LONG code) { return code >= 1 && code <= 3 ? code : code == 11 ? 4 : 0; }
LONG IndexToCodeB(LONG index) { return index >= 1 && index <= 3 ? index : index == 4 ? 11 : 0; }

std::size_t PaperRowOrDefault(LONG row) {
  return row >= 0 && static_cast<std::size_t>(row) < kPaperCount ? static_cast<std::size_t>(row) : DefaultPaperRow();
}

}  // namespace

LONG CodeToIndex(int kind, LONG code) {
  switch (kind) {
    case kCodeKindPaper: {
      if (auto row = FindPaperRowByDmPaper(code)) return static_cast<LONG>(*row);
      if (auto row = FindPaperRowByOwnCode(0)) return static_cast<LONG>(*row);
      return static_cast<LONG>(DefaultPaperRow());
    }
    case kCodeKindSource:
      for (std::size_t index = 0; index < kSourceCount; ++index) {
        if (SourceTable[index] == code) return static_cast<LONG>(index);
      }
      return 0;
    case kCodeKindResolution:
      for (std::size_t row = 0; row < kResolutionCount; ++row) {
        if (ResolutionTable[row].PrintQuality == code) return static_cast<LONG>(row);
      }
      return 0;
    case kCodeKindCodeA: return CodeAToIndex(code);
    case kCodeKindCodeB: return CodeBToIndex(code);
    default: return 0;
  }
}

LONG IndexToCode(int kind, LONG index) {
  const bool source_in_table = index >= 0 && static_cast<std::size_t>(index) < kSourceCount;
  switch (kind) {
    case kIndexKindBin: return source_in_table ? SourceTable[index] : kSourceBinBeyondTable;
    case kIndexKindSource: return source_in_table ? index : 0;
    case kIndexKindDmPaper: return PaperTable[PaperRowOrDefault(index)].DmPaper;
    case kIndexKindCodeA: return IndexToCodeA(index);
    case kIndexKindCodeB: return IndexToCodeB(index);
    case kIndexKindOwnPaper: return PaperTable[PaperRowOrDefault(index)].OwnCode;
    default: return 0;
  }
}

std::size_t GetPaperIndex(LONG own_code) {
  if (auto row = FindPaperRowByOwnCode(own_code)) return *row;
  for (std::size_t row = kPaperCount; row-- > 0;) {
    if (PaperTable[row].OwnCode == 0) return row;
  }
  return 0;
}

const PAPERSIZEENTRY& GetPaperSizeEntry(LONG row, LONG orientation) {
  const bool in_table = row >= 0 && static_cast<std::size_t>(row) < kPaperCount;
  if (in_table && orientation == DMORIENT_PORTRAIT) return PaperTable[row].Portrait;
  if (in_table && orientation == DMORIENT_LANDSCAPE) return PaperTable[row].Landscape;
  return PaperTable[DefaultPaperRow()].Portrait;
}

std::optional<LONG> ResolutionChoiceFromQuality(LONG print_quality) {
  struct QualityChoice {
    LONG quality;
    LONG choice;
  };
  static constexpr QualityChoice kChoices[] = {{200, 0}, {203, 0}, {300, 1}, {400, 2}, {406, 2}, {600, 3}};
  for (const auto& entry : kChoices) {
    if (entry.quality == print_quality) return entry.choice;
  }
  return std::nullopt;
}

}  // namespace driver_common
