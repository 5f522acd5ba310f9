// SendPageImage: hands the current sheet of a PDEV to the page-image
// library as one page record (PageInfo, PageHeader, BMP header, rows),
// with a blank sheet in front of it where a back side must stay empty.
#pragma once

#include "page_record_writer.h"
#include "pdev.h"

namespace harlune {

// SheetOfPdev is the PDEV's sheet in its page buffer (empty bits without one).
SheetView SheetOfPdev(const PDEV& pdev);

// SheetOfSurface is the sheet a 1-bit top-down surface holds (DrvResetPDEV
// hands the old sheet over through a temporary engine bitmap).
SheetView SheetOfSurface(const SURFOBJ& surface);

// SendPageImage sends `sheet` as the PDEV's current sheet; the caller has
// cleared the sheet's pending state. FALSE when the record could not be
// built (nothing is handed over), or when the page-image library refused a
// sheet: then the job is cancelled at the spooler (a fax must not go out
// with a page missing) and its later hooks fail.
BOOL SendPageImage(PDEV& pdev, const SheetView& sheet);

// RecordInputsOf gathers what the page record of the PDEV's current sheet
// is built from, apart from the user's password.
PageRecordInputs RecordInputsOf(const PDEV& pdev, const SheetView& sheet);

}  // namespace harlune
