// A PDF page recorded in bands: poppler renders a stretch of the page's rows
// at a time, and each run of kRecordedBandRows rows of it that holds ink
// becomes one bitmap draw of the journal, in 8-bit grey where the run has no
// colour (the driver reduces every pixel to its grey anyway, so a grey run
// prints exactly as its colour form would) and in 24-bit colour where it
// has. Runs without ink are left out: the page starts white.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document.h"
#include "pdf_document.h"

namespace faxprint {

inline constexpr std::uint32_t kRecordedBandRows = 64;

// DestinationRowOf is raster row `y` (0 .. raster height) on the printable
// page, rounded to the nearest row: bands that meet on the raster meet there.
LONG DestinationRowOf(const PdfPagePlacement& placed, std::uint32_t y);

// MakeBands answers the draws, top to bottom, of `rows` rendered rows (blue,
// green, red bytes a pixel, rows `stride` bytes apart,
// placed.raster_width_px pixels wide) that begin at raster row `first_row`.
// Each draw owns its source's bits, so that the draws of a stretch can be
// made on one thread and recorded on another.
std::vector<platform::gdi::BitmapDraw> MakeBands(const PdfPagePlacement& placed, std::uint32_t first_row,
                                                 std::uint32_t rows, std::span<const std::uint8_t> pixels,
                                                 std::size_t stride);

}  // namespace faxprint
