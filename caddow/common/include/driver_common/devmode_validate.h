// Validation of a DEVMODE handed to the driver: repair what can be repaired,
// refuse what must be rebuilt from the printer's settings.
#pragma once

#include "caddow/settings_records.h"

namespace driver_common {

// ValidateDevMode answers FALSE, changing nothing, when the record is not
// the driver's: dmSize other than 220 (a larger standard part is not
// searched for the private part; see devmode_private.h), dmDriverExtra
// below 4876, dmDriverVersion neither 0x400 nor 0x500, dmSpecVersion not
// 0x401. Only dmSpecVersion..dmDriverExtra are read before these checks, so
// a short record is safe to pass.
//
// Otherwise it repairs the standard part (orientation, paper, source,
// collate, scale, copies, print quality and Y resolution to the nearest
// table value with ties going up, colour, duplex, TrueType option), then
// answers FALSE when the private size marker is not 4876 or settings offset
// 52 is not 0, and else brings every private field into its range in offset
// order (fit-to-paper zoom, booklet turn, device-option defaults from
// Vantor.ini, user texts that are too long emptied) and answers TRUE.
BOOL ValidateDevMode(DRVDEVMODE& devmode);

// Which plug-in checks the DEVMODE. The rendering plug-in's check differs in
// three places: a print quality or Y resolution outside the table's column
// (and not -1..-4) becomes 200 rather than the nearest value, 400/-2 and
// 600/-3 stand for 400 and 600 and everything else for 200, and the Y
// resolution and logical pixels then take the print quality; the zoom is
// only brought into 250..4000, never recomputed for fit to paper; a booklet
// paper that is kept leaves the binding position and edge as they are.
enum class DevModeCheck : int { kUserInterface = 0, kRendering = 1 };
BOOL ValidateDevMode(DRVDEVMODE& devmode, DevModeCheck check);

// RenderingResolution is the rendering plug-in's reading of a print
// quality: 400 or -2 gives 400, 600 or -3 gives 600, anything else 200.
SHORT RenderingResolution(SHORT print_quality);

// ApplyBookletTurn turns the binding to the orientation while booklet
// printing is set (BookletPaper not 0): in portrait position 2 becomes 0
// (edge 1) and 3 becomes 1 (edge 2), in landscape 0 becomes 2 (edge 0) and 1
// becomes 3 (edge 3).
void ApplyBookletTurn(DRVBLOCKS& blocks);

// The nearest value of a resolution column, ties going to the larger value;
// the values -1..-4 (the DMRES codes) stay as they are.
SHORT NearestPrintQuality(SHORT value);

}  // namespace driver_common
