// Where a page stands on its sheet, and what follows a sheet that was
// handed over: the duplex side flip and the skipped back of a cover sheet.
// Shared by DrvStartPage, DrvSendPage, DrvNextBand and DrvResetPDEV.
#pragma once

#include "pdev.h"

namespace harlune {

// PageStartsSheet: one page a sheet, booklet output, or the first page of
// an N-up sheet.
bool PageStartsSheet(const PDEV& pdev);

// PageCompletesSheet: booklet output, or the last page of a sheet.
bool PageCompletesSheet(const PDEV& pdev);

// TurnToNextSide runs after a sheet: in duplex the next sheet changes side;
// with booklet output the page-image library imposes the sheets and
// nothing more happens (false). When the back of the cover sheet is left to
// the device (NoBlankPaperOutMode 2), page 2 is counted as sent, so that
// the next page starts a new front side.
bool TurnToNextSide(PDEV& pdev);

// ClearSheetState forgets the started, pending and band state of a sheet.
void ClearSheetState(PDEV& pdev);

}  // namespace harlune
