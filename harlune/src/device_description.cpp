// GDIINFO and DEVINFO of a PDEV.
#include "device_description.h"

#include <algorithm>
#include <cstring>

namespace harlune {

namespace {

constexpr ULONG kGdiDriverVersion = 0x400;
constexpr LONG kMarginIn100 = 18;

// The 1-bit device's primaries, and those the 24-bit surface setting gives.
constexpr COLORINFO kMonoColors = {
    {6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0}, {2000, 2450, 0}, {5210, 2100, 0}, {4750, 5100, 0},
    {3127, 3290, 0}, 12500, 12500, 12500, 585, 120, 0, 0, 0, 10000};
constexpr COLORINFO kSurface24Colors = {
    {6700, 3300, 0}, {2100, 7100, 0}, {1400, 800, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    {3127, 3290, 0}, 20000, 20000, 20000, 0, 0, 0, 0, 0, 0};

constexpr FLONG kCaps = GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_OPAQUERECT |
                        GCAPS_ARBRUSHOPAQUE;
static_assert(kCaps == 0x811C);
constexpr FLONG kCaps24 = kCaps & ~GCAPS_ARBRUSHOPAQUE;
static_assert(kCaps24 == 0x11C);

// The size in millimetres of `pixels` at R pixels per 1/100 inch.
ULONG Millimetres(LONG pixels, LONG r) { return static_cast<ULONG>(pixels * 2539 / (r * 10000)); }

void SetFace(LOGFONTW& font, std::u16string_view face) {
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  const std::size_t n = std::min(face.size(), static_cast<std::size_t>(LF_FACESIZE - 1));
  std::copy_n(face.data(), n, font.lfFaceName);
}

}  // namespace

LONG ZoomOnSheet(const PageGeometry& document, const PageGeometry& sheet, NupGrid grid, int pages_per_sheet) {
  if (document.printable_width_px <= 0 || document.printable_height_px <= 0 || grid.columns <= 0 ||
      grid.rows <= 0) {
    return 1000;
  }
  const LONG gap = pages_per_sheet > 1 ? 2 * kMarginIn100 * sheet.r : 0;
  const LONG cell_width = sheet.printable_width_px / grid.columns - gap;
  const LONG cell_height = sheet.printable_height_px / grid.rows - gap;
  if (cell_width <= 0 || cell_height <= 0) return 1000;
  const LONG by_width = cell_width * 1000 / document.printable_width_px;
  const LONG by_height = cell_height * 1000 / document.printable_height_px;
  return std::min(by_width, by_height);
}

GDIINFO BuildGdiInfo(const DescriptionInputs& in) {
  GDIINFO info{};
  const PageGeometry& doc = *in.document;
  const LONG r = doc.r;
  const LONG p = doc.printable_width_px;
  const LONG q = doc.printable_height_px;
  info.ulVersion = kGdiDriverVersion;
  info.ulTechnology = DT_RASPRINTER;
  const ULONG width_mm = Millimetres(p, r);
  const ULONG height_mm = Millimetres(q, r);
  if (in.scaled) {
    const LONG z = in.zoom;
    LONG c = r * z * kMarginIn100 / 1000;
    if (in.pages_per_sheet == 8) c -= 1;
    info.ulHorzSize = static_cast<ULONG>(z * static_cast<LONG>(width_mm) / 1000);
    info.ulVertSize = static_cast<ULONG>(z * static_cast<LONG>(height_mm) / 1000);
    info.ulHorzRes = static_cast<ULONG>(p * z / 1000);
    info.ulVertRes = static_cast<ULONG>(q * z / 1000);
    info.ptlPhysOffset = {c, c};
    info.szlPhysSize = {static_cast<LONG>(info.ulHorzRes) + 2 * c, static_cast<LONG>(info.ulVertRes) + 2 * c};
    info.ulLogPixelsX = static_cast<ULONG>(z * in.print_quality / 1000);
    info.ulLogPixelsY = static_cast<ULONG>(z * in.y_resolution / 1000);
  } else {
    info.ulHorzSize = width_mm;
    info.ulVertSize = height_mm;
    info.ulHorzRes = static_cast<ULONG>(p);
    info.ulVertRes = static_cast<ULONG>(q);
    info.ptlPhysOffset = {kMarginIn100 * r, kMarginIn100 * r};
    info.szlPhysSize = {p + 2 * kMarginIn100 * r, q + 2 * kMarginIn100 * r};
    info.ulLogPixelsX = static_cast<ULONG>(in.print_quality);
    info.ulLogPixelsY = static_cast<ULONG>(in.y_resolution);
  }
  info.cPlanes = 1;
  info.ulAspectX = static_cast<ULONG>(in.print_quality);
  info.ulAspectY = static_cast<ULONG>(in.y_resolution);
  info.ulAspectXY = static_cast<ULONG>(r * 1414 / 10);
  info.xStyleStep = 1;
  info.yStyleStep = 1;
  info.ulHTOutputFormat = HT_FORMAT_1BPP;
  if (in.surface24) {
    info.cBitsPixel = 1;
    info.ulNumColors = 8;
    info.ulNumPalReg = 256;
    info.denStyleStep = (in.print_quality + 12) / 25;
    info.ulDevicePelsDPI = static_cast<ULONG>((in.scale_percent * in.print_quality + 50) / 100);
    info.ulHTPatternSize = HT_PATSIZE_16x16_M;
    info.flHTFlags = 0x28A;
    info.ulPanningHorzRes = info.ulHorzSize;
    info.ulPanningVertRes = info.ulVertSize;
    info.ciDevice = kSurface24Colors;
  } else {
    info.cBitsPixel = 24;
    info.ulNumColors = 256;
    info.denStyleStep = in.print_quality / 25;
    info.ulHTPatternSize = HT_PATSIZE_6x6_M;
    info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    info.ciDevice = kMonoColors;
  }
  return info;
}

DEVINFO BuildDevInfo(bool surface24, SHORT print_quality) {
  DEVINFO info{};
  info.flGraphicsCaps = surface24 ? kCaps24 : kCaps;
  LOGFONTW& font = info.lfDefaultFont;
  font.lfHeight = -(10 * print_quality + 36) / 72;  // 10 points, rounded
  font.lfWeight = 400;
  font.lfCharSet = 128;
  font.lfPitchAndFamily = 0x31;
  info.lfAnsiVarFont = font;
  info.lfAnsiFixFont = font;
  if (surface24) {
    SetFace(info.lfAnsiVarFont, u"CG Times (WN)");
    SetFace(info.lfAnsiFixFont, u"CG Times (WN)");
    info.lfAnsiVarFont.lfPitchAndFamily = 0x21;
  }
  info.cFonts = 0;
  info.iDitherFormat = BMF_24BPP;
  return info;
}

}  // namespace harlune
