// The device description a PDEV hands GDI: the zoom of the logical page on
// its sheet, GDIINFO (sizes, resolution, colour) and DEVINFO (capabilities,
// fonts, palette).
#pragma once

#include "page_geometry.h"
#include "pdev.h"
#include "platform/gdi/winddi.h"

namespace harlune {

// ZoomOnSheet is the largest factor (per mille) at which the document's
// printable area fits one cell of the sheet's N-up grid; with more than one
// page a sheet each cell is 0.36 inch smaller, for the gap between pages.
LONG ZoomOnSheet(const PageGeometry& document, const PageGeometry& sheet, NupGrid grid, int pages_per_sheet);

// What GDIINFO is built from.
struct DescriptionInputs {
  const PageGeometry* document = nullptr;  // the logical page
  LONG zoom = 1000;
  bool scaled = false;
  int pages_per_sheet = 1;
  bool surface24 = false;
  SHORT print_quality = 200;
  SHORT y_resolution = 200;
  SHORT scale_percent = 100;
};

// BuildGdiInfo fills every field the driver sets; the rest stays 0.
GDIINFO BuildGdiInfo(const DescriptionInputs& in);

// BuildDevInfo fills the capabilities and fonts; hpalDefault is the
// caller's (EngCreatePalette).
DEVINFO BuildDevInfo(bool surface24, SHORT print_quality);

}  // namespace harlune
