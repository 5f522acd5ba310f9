#include "driver_common/paper_tables.h"

#include <algorithm>

#include "driver_common/code_maps.h"
#include "driver_common/measure.h"

namespace driver_common {

std::optional<std::size_t> FindPaperRowByDmPaper(LONG dm_paper) {
  for (std::size_t row = 0; row < kPaperCount; ++row) {
    if (PaperTable[row].DmPaper == dm_paper) return row;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindPaperRowByOwnCode(LONG own_code) {
  for (std::size_t row = 0; row < kPaperCount; ++row) {
    if (PaperTable[row].OwnCode == own_code) return row;
  }
  return std::nullopt;
}

LONG DefaultPaperCode() { return IsUSMeasure() ? kOwnCodeLetter : kOwnCodeA4; }

std::size_t DefaultPaperRow() { return GetPaperIndex(DefaultPaperCode()); }

SHORT DefaultDmPaper() { return PaperTable[DefaultPaperRow()].DmPaper; }

LONG FitZoom(LONG document_code, LONG paper_code) {
  if (document_code == -1 || paper_code == -1) return 1000;
  const PAPERSIZEENTRY& document = PaperTable[GetPaperIndex(document_code)].Portrait;
  const PAPERSIZEENTRY& paper = PaperTable[GetPaperIndex(paper_code)].Portrait;
  // Every row has non-zero sizes, so neither division can be by zero.
  LONG by_length = paper.LengthMm10 * 1000 / document.LengthMm10;
  LONG by_width = paper.WidthMm10 * 1000 / document.WidthMm10;
  return std::min(by_length, by_width);
}

}  // namespace driver_common
