// Loading the settings of a PDEV: where each group comes from (printer data,
// the caller's DEVMODE, the installed options, the port), the binding edge
// during a job, the output paper and the composition state of the sheets.
#pragma once

#include "pdev.h"

namespace harlune {

// LoadPdevSettings fills pdev.settings, pdev.page (output and document paper
// codes, composition without the zoom) from the caller's DEVMODE (repaired
// already; may be null) and the queue. The printer handle, printer name and
// port name of the PDEV are set.
void LoadPdevSettings(PDEV& pdev, DRVDEVMODE* devmode);

// OutputPaperCode is the PJL paper index of the sheets (booklet paper, the
// chosen paper size, else the document's).
LONG OutputPaperCode(const DRVSETTINGS& settings, LONG document_code);

// ComputeSheetGeometry fills page.geometry (the sheet: output paper, turned
// for 2 and 8 pages a sheet; during a job the first page's) and
// page.document (the logical page) at the DEVMODE copy's resolution, the
// side shifts, and the reverse flag's initial value (from the sheet's
// paper row, the binding edge and pdev.devmode's orientation).
void ComputeSheetGeometry(PDEV& pdev, LONG dpi);

// The image shifts of the two sides, in pixels, for a binding edge (any
// edge but 0..3, as with booklet output, shifts nothing).
struct SideShifts {
  LONG front_x = 0;
  LONG front_y = 0;
  LONG back_x = 0;
  LONG back_y = 0;
  bool operator==(const SideShifts&) const = default;
};
SideShifts SideShiftsFor(LONG binding_edge, LONG front_px, LONG back_px);

}  // namespace harlune
