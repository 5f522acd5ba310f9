// What the faxprint end-to-end tests read back from a job devsim stored:
// the job folder faxprint names, and each page's sheet decoded by libtiff.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "platform/gdi/ddi_types.h"
#include "platform/gdi/engine_objects.h"

namespace faxprint::testing {

// Where the printable page starts on the fax sheet of the default paper
// (Letter, on a machine with inch measurement) at 200 dpi. The driver draws
// the printable page from the sheet bitmap's origin; the sheet is written
// onto the fax raster moved by the paper row's raster offsets (e pixels
// right, f rows down), and each row keeps its first W - 2e pixels.
inline constexpr LONG kDpiScale = 2;  // 200 dpi: pixels per 1/100 inch
inline constexpr const PAPERSIZEENTRY& kLetter = PaperTable[0].Portrait;
inline constexpr LONG kOriginX = kDpiScale * kLetter.OffsetX;
inline constexpr LONG kOriginY = kDpiScale * kLetter.OffsetY;

// The bytes of the job stream devsim stored in a job folder (job.pjl).
std::vector<std::uint8_t> ReadJobStream(const std::filesystem::path& job);

// The folder faxprint says the job went to; empty when it says none.
std::filesystem::path JobFolderOf(const std::string& output);

// A 1-bit sheet decoded by libtiff: 1 black, whatever the file's photometric.
struct Sheet {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> black;  // one byte a pixel
  int at(LONG x, LONG y) const {
    if (x < 0 || y < 0 || x >= static_cast<LONG>(width) || y >= static_cast<LONG>(height)) return 0;
    return black[static_cast<std::size_t>(y) * width + x];
  }
  // Black pixels in a rectangle (right and bottom exclusive, clipped to the sheet).
  std::size_t BlackIn(const RECTL& area) const;
  // The smallest rectangle holding every black pixel of `area`; nullopt when none is.
  std::optional<RECTL> InkBounds(const RECTL& area) const;
};

// A pixel of a 1-bit page as faxprint reads a PBM image (1 black).
int PagePixel(const platform::gdi::Bitmap& page, LONG x, LONG y);

// The share of the pixels of `box` on `sheet` that differ from `page`
// scaled into the box by nearest neighbour, as the driver host scales
// (turned: the page turned by 180 degrees); 1 for an empty box. A page
// that is whole, upright and not mirrored in its box gives about 0; a cut,
// turned, mirrored or other page gives far more.
double PageMismatch(const Sheet& sheet, const RECTL& box, const platform::gdi::Bitmap& page, bool turned);

// The first page of a TIFF file; nullopt when libtiff cannot read it.
std::optional<Sheet> DecodeSheet(const std::filesystem::path& path);

// The sheets page-001.tif, page-002.tif ... of a job folder, in order.
std::vector<Sheet> DecodeJobSheets(const std::filesystem::path& job);

}  // namespace faxprint::testing
