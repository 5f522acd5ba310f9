// Lookups in the paper table of the settings records: rows by DEVMODE paper
// code and by the driver's own code, the default paper, and the zoom that
// fits one paper onto another.
#pragma once

#include <cstddef>
#include <optional>

#include "caddow/settings_records.h"

namespace driver_common {

// The row whose DMPAPER is `dm_paper`, if any.
std::optional<std::size_t> FindPaperRowByDmPaper(LONG dm_paper);
// The row whose own code is `own_code`, if any.
std::optional<std::size_t> FindPaperRowByOwnCode(LONG own_code);
inline bool IsOwnPaperCode(LONG code) { return FindPaperRowByOwnCode(code).has_value(); }

// The default paper by the regional measurement: Letter (own code 3) when
// IsUSMeasure, else A4 (own code 0); as own code, row and DMPAPER.
LONG DefaultPaperCode();
std::size_t DefaultPaperRow();
SHORT DefaultDmPaper();

// FitZoom is the zoom, in tenths of a percent, that fits a page of the
// document paper onto the output paper: 1000 when either code is -1, else
// the smaller of length and width ratios times 1000 (integer division), from
// the portrait sizes in tenths of a millimetre. A code the table does not
// know is measured as the row GetPaperIndex gives for it.
LONG FitZoom(LONG document_code, LONG paper_code);

}  // namespace driver_common
