// DrvStretchBlt and TextStretchBlt: the scaler's two entries. They find the
// PDEV, describe source and page for StretchDIB, take the palette from the
// colour translation, and call the core once per clip rectangle (complex
// clips in batches of 64). A source without bits of its own goes to the
// engine's EngStretchBlt.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "clip_batches.h"
#include "driver_hooks.h"
#include "pdev_cell_placement.h"
#include "pdev_registry.h"
#include "platform/gdi/engine.h"
#include "raster/stretch_dib.h"
#include "text_stretch_blt.h"

namespace harlune {

namespace {

using raster::RasterPoint;
using raster::RasterRect;

constexpr ULONG kSourceCopyRop = 0x00CC0020;


// The cell placement works on the PDEV's composition state and may store
// the centring it keeps for a job; the scaler must not change the PDEV, so
// the state is put back after each call.
void PlaceRect(const void* context, RasterRect& rect) {
  PDEV& pdev = *const_cast<PDEV*>(static_cast<const PDEV*>(context));
  const CompositionState kept = pdev.page.composition;
  const RECTL placed = CellRectOf(pdev, RECTL{rect.left, rect.top, rect.right, rect.bottom});
  pdev.page.composition = kept;
  rect = {placed.left, placed.top, placed.right, placed.bottom};
}

void PlacePoint(const void* context, RasterPoint& point) {
  PDEV& pdev = *const_cast<PDEV*>(static_cast<const PDEV*>(context));
  const CompositionState kept = pdev.page.composition;
  const POINTL placed = CellOriginOf(pdev, POINTL{point.x, point.y});
  pdev.page.composition = kept;
  point = {placed.x, placed.y};
}

struct SourceFormatEntry {
  ULONG bitmap_format;
  WORD bits;
  DWORD compression;
};
constexpr SourceFormatEntry kSourceFormats[] = {
    {BMF_1BPP, 1, raster::kStretchUncompressed},   {BMF_4BPP, 4, raster::kStretchUncompressed},
    {BMF_8BPP, 8, raster::kStretchUncompressed},   {BMF_16BPP, 16, raster::kStretchUncompressed},
    {BMF_24BPP, 24, raster::kStretchUncompressed}, {BMF_32BPP, 32, raster::kStretchUncompressed},
    {BMF_4RLE, 4, raster::kStretchRle4},           {BMF_8RLE, 8, raster::kStretchRle8},
};

// The hook's own choices: palette, brush, options and ROP.
struct StretchCall {
  std::vector<ULONG> palette;
  bool has_brush = false;
  raster::StretchBrush brush;
  raster::StretchOptions options;
  ULONG rop = kSourceCopyRop;
};

bool IsDeviceManaged(const SURFOBJ& source) { return source.iType != STYPE_BITMAP || source.pvBits == nullptr; }

// Draws through the core; false only when the PDEV is not ours.
BOOL StretchThroughCore(PDEV& pdev, SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, RECTL* prclDest,
                        RECTL* prclSrc, const StretchCall& call) {
  const SURFOBJ& src = *psoSrc;
  const auto format = std::find_if(std::begin(kSourceFormats), std::end(kSourceFormats),
                                   [&](const SourceFormatEntry& e) { return e.bitmap_format == src.iBitmapFormat; });
  if (format == std::end(kSourceFormats) || src.sizlBitmap.cy <= 0) return TRUE;  // not drawn, as the core says

  // Source bytes, counted from the lowest address: a bottom-up surface's
  // first row in memory is its lowest.
  const bool compressed = format->compression != raster::kStretchUncompressed;
  const std::int64_t stride = std::abs(static_cast<std::int64_t>(src.lDelta));
  std::span<const BYTE> source_bits;
  if (compressed) {
    source_bits = {static_cast<const BYTE*>(src.pvBits), src.cjBits};
  } else {
    const BYTE* scan0 = static_cast<const BYTE*>(src.pvScan0);
    const BYTE* first = src.lDelta >= 0 ? scan0 : scan0 + (src.sizlBitmap.cy - 1) * static_cast<std::int64_t>(src.lDelta);
    source_bits = {first, static_cast<std::size_t>(stride * src.sizlBitmap.cy)};
  }
  raster::StretchSourceHeader header;
  header.biWidth = static_cast<LONG>(stride);
  header.biHeight = src.sizlBitmap.cy;
  header.biBitCount = format->bits;
  header.biCompression = format->compression;
  header.biSizeImage = compressed ? src.cjBits : 0;
  header.biClrUsed = static_cast<DWORD>(call.palette.size());

  raster::StretchDestinationBitmap dest;
  dest.bmWidth = psoDest->sizlBitmap.cx;
  dest.bmHeight = psoDest->sizlBitmap.cy;
  dest.bmWidthBytes = psoDest->lDelta;
  // The scaler places into the page's cell itself, so it draws from the page
  // buffer's first row even while the path hooks have moved the surface's
  // origin into the cell for the engine's own drawing.
  BYTE* scan0 = static_cast<BYTE*>(psoDest->pvScan0);
  if (pdev.page_bitmap != nullptr && pdev.surface_origin_offset != 0 &&
      scan0 == pdev.page_bitmap + pdev.surface_origin_offset) {
    scan0 = pdev.page_bitmap;
  }
  dest.bmBits = scan0;

  // Vertical sense. A destination given bottom to top is exchanged in the
  // caller's rectangle and drawn mirrored; one given right to left is only
  // normalised, as the scaler does not mirror columns.
  if (prclDest->left > prclDest->right) std::swap(prclDest->left, prclDest->right);
  LONG y_dst, cy_dst, y_src;
  if (prclDest->top > prclDest->bottom) {
    const LONG old_top = prclDest->top, old_bottom = prclDest->bottom;
    std::swap(prclDest->top, prclDest->bottom);
    y_dst = old_top;
    cy_dst = old_bottom - old_top;
    y_src = prclSrc->top;
  } else if ((src.fjBitmap & BMF_TOPDOWN) != 0) {
    y_dst = prclDest->bottom;
    cy_dst = -(prclDest->bottom - prclDest->top);
    y_src = prclSrc->top;
  } else {
    y_dst = prclDest->top;
    cy_dst = prclDest->bottom - prclDest->top;
    y_src = src.sizlBitmap.cy - prclSrc->bottom;
  }
  const LONG x_dst = prclDest->left, cx_dst = prclDest->right - prclDest->left;
  const LONG x_src = prclSrc->left, cx_src = prclSrc->right - prclSrc->left, cy_src = prclSrc->bottom - prclSrc->top;

  const raster::StretchPlacement placement{PlaceRect, PlacePoint, &pdev};
  const raster::StretchZoom zoom{pdev.settings.Blocks.PaintCaller == 1, pdev.page.composition.zoom,
                                 pdev.page.composition.computes_zoom};
  const auto draw = [&](const RECTL& clip) {
    raster::StretchDIB(dest, placement, zoom, x_dst, y_dst, cx_dst, cy_dst, x_src, y_src, cx_src, cy_src,
                       source_bits, header, call.rop, call.has_brush ? &call.brush : nullptr, &call.options,
                       RasterRect{clip.left, clip.top, clip.right, clip.bottom}, call.palette);
  };

  if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) {
    draw(*prclDest);
  } else if (pco->iDComplexity == DC_RECT) {
    draw(pco->rclBounds);
  } else {
    ForEachClipBatch(
        pco, [&] { return (pdev.flags & kPdevAbortFlag) != 0; },
        [&](std::span<const RECTL> batch) {
          for (const RECTL& rect : batch) draw(rect);
          return true;
        });
  }
  return TRUE;
}

// The translation's vector as a palette of at least two entries: two for a
// 1-bit source, all entries otherwise.
std::vector<ULONG> PaletteOf(XLATEOBJ* pxlo, ULONG source_format) {
  const ULONG* vector = XLATEOBJ_piVector(pxlo);
  if (vector == nullptr) return {};
  std::vector<ULONG> palette(std::max<std::size_t>(pxlo->cEntries, 2), 0);
  const std::size_t copied = source_format == BMF_1BPP ? std::min<std::size_t>(2, pxlo->cEntries) : pxlo->cEntries;
  std::copy_n(vector, copied, palette.begin());
  return palette;
}

bool IsIndexed(ULONG format) {
  return format == BMF_1BPP || format == BMF_4BPP || format == BMF_8BPP || format == BMF_4RLE || format == BMF_8RLE;
}

}  // namespace

BOOL TextStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* /*psoMask*/, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    COLORADJUSTMENT* /*pca*/, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                    POINTL* /*pptlMask*/, ULONG /*iMode*/, const ULONG* palette, BRUSHOBJ* brush, ULONG rop,
                    ULONG flags) {
  try {
    PDEV* pdev = ValidatePdev(psoDest);
    if (pdev == nullptr || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr) return FALSE;
    pdev->page.page_drawn = true;
    if (IsDeviceManaged(*psoSrc)) {
      return EngStretchBlt(psoDest, psoSrc, nullptr, pco, pxlo, nullptr, pptlHTOrg, prclDest, prclSrc, nullptr, 0);
    }
    if (psoDest->lDelta <= 0) return FALSE;
    StretchCall call;
    if (pxlo != nullptr && IsIndexed(psoSrc->iBitmapFormat)) {
      call.palette = PaletteOf(pxlo, psoSrc->iBitmapFormat);
    } else if (pxlo == nullptr && palette != nullptr) {
      call.palette.assign(palette, palette + 2);
    } else if (pxlo == nullptr && (flags & kStretchWithoutPalette) == 0) {
      return FALSE;
    }
    if (brush != nullptr && brush->iSolidColor != BRUSHOBJ_NOT_SOLID) {
      call.has_brush = true;
      call.brush.colour[0] = static_cast<BYTE>(brush->iSolidColor & 0xFF);
      call.brush.colour[1] = static_cast<BYTE>((brush->iSolidColor >> 8) & 0xFF);
      call.brush.colour[2] = static_cast<BYTE>((brush->iSolidColor >> 16) & 0xFF);
    }
    call.options.transparent_zero_bits = (flags & kStretchTransparentZeroBits) != 0 ? 1 : 0;
    call.rop = rop;
    return StretchThroughCore(*pdev, psoDest, psoSrc, pco, prclDest, prclSrc, call);
  } catch (...) {
    return FALSE;
  }
}

}  // namespace harlune

extern "C" BOOL WINAPI DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                     XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                     RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  using namespace harlune;
  try {
    PDEV* pdev = ValidatePdev(psoDest);
    if (pdev == nullptr || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr) return FALSE;
    pdev->page.page_drawn = true;
    // A destination the scaler cannot address row by row downward also goes
    // to the engine, which handles any stride.
    if (IsDeviceManaged(*psoSrc) || psoDest->lDelta <= 0) {
      return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
    }
    StretchCall call;
    if (pxlo != nullptr && IsIndexed(psoSrc->iBitmapFormat)) call.palette = PaletteOf(pxlo, psoSrc->iBitmapFormat);
    return StretchThroughCore(*pdev, psoDest, psoSrc, pco, prclDest, prclSrc, call);
  } catch (...) {
    return FALSE;
  }
}
