// DrvRealizeBrush: any brush pattern becomes the driver's realized brush, a
// 1-bit pattern with its two colours. Patterns of more than 1 bit are first
// reduced to 1 bit by the configured method.
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "brush_reduction.h"
#include "driver_hooks.h"
#include "pdev_registry.h"
#include "platform/base/last_error.h"
#include "raster/raster_engine.h"
#include "realized_brush.h"

namespace harlune {
namespace {

// Patterns larger than this each way are refused: a brush repeats 16 x 16
// pixels at most, and the limit keeps the record's size within a ULONG.
constexpr LONG kMaxPatternSide = 4096;

// MonoBitmap owns a top-down 1-bit engine bitmap and its lock.
class MonoBitmap {
 public:
  explicit MonoBitmap(SIZEL size) {
    handle_ = EngCreateBitmap(size, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    if (handle_ != nullptr) surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
  }
  ~MonoBitmap() {
    if (surface_ != nullptr) EngUnlockSurface(surface_);
    if (handle_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
  }
  MonoBitmap(const MonoBitmap&) = delete;
  MonoBitmap& operator=(const MonoBitmap&) = delete;
  SURFOBJ* surface() const { return surface_; }

 private:
  HBITMAP handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

bool HasRows(const SURFOBJ& surface, int bits_per_pixel) {
  if (surface.pvScan0 == nullptr || surface.sizlBitmap.cx <= 0 || surface.sizlBitmap.cy <= 0) return false;
  if (surface.sizlBitmap.cx > kMaxPatternSide || surface.sizlBitmap.cy > kMaxPatternSide) return false;
  const long long row_bytes = (static_cast<long long>(surface.sizlBitmap.cx) * bits_per_pixel + 7) / 8;
  return std::llabs(static_cast<long long>(surface.lDelta)) >= row_bytes;
}

// ReduceToMono fills `mono` from a pattern of more than 1 bit per pixel.
bool ReduceToMono(const PDEV& pdev, SURFOBJ& pattern, int bits, XLATEOBJ* xlate, SURFOBJ& mono) {
  const raster::BitmapView target{static_cast<BYTE*>(mono.pvScan0), mono.lDelta, mono.sizlBitmap.cx,
                                  mono.sizlBitmap.cy};
  const ConstBitmap24View source{static_cast<const BYTE*>(pattern.pvScan0), pattern.lDelta, pattern.sizlBitmap.cx,
                                 pattern.sizlBitmap.cy};
  const WORD method = pdev.reg_entry.brush_color_reduction_method;
  if (bits == 24 && method == kReduceByThreshold &&
      ReduceByThreshold(source, pdev.reg_entry.brush_color_reduction_threshold, target)) {
    return true;
  }
  if (bits == 24 && method == kReduceByErrorDiffusion && ReduceByErrorDiffusion(source, target)) return true;
  RECTL whole{0, 0, pattern.sizlBitmap.cx, pattern.sizlBitmap.cy};
  POINTL origin{0, 0};
  return EngBitBlt(&mono, &pattern, nullptr, nullptr, xlate, &whole, &origin, nullptr, nullptr, nullptr,
                   raster::kRop4SrcCopy) != FALSE;
}

// The colour a 1-bit pattern's index stands for.
ULONG IndexColour(XLATEOBJ* xlate, ULONG index) {
  if (xlate == nullptr) return index != 0 ? raster::kWhite : raster::kBlack;
  return XLATEOBJ_iXlate(xlate, index);
}

WORD NextBrushNumber(PDEV& pdev) {
  pdev.brush_count = static_cast<WORD>(pdev.brush_count + 1);
  if (pdev.brush_count == 0) pdev.brush_count = 1;
  return pdev.brush_count;
}

BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                  ULONG iHatch) {
  PDEV* pdev = ValidatePdev(psoTarget);
  if (pdev == nullptr) return FALSE;
  if (pbo == nullptr || psoPattern == nullptr || psoPattern->iType != STYPE_BITMAP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto bits = raster::BitsPerPixelOfFormat(psoPattern->iBitmapFormat);
  if (!bits || !HasRows(*psoPattern, *bits)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  // The 1-bit form: the pattern itself, or a reduction of it.
  std::optional<MonoBitmap> reduced;
  const SURFOBJ* mono = psoPattern;
  ULONG foreground = raster::kWhite;
  ULONG background = raster::kBlack;
  if (*bits == 1) {
    foreground = IndexColour(pxlo, 1);
    background = IndexColour(pxlo, 0);
  } else {
    reduced.emplace(psoPattern->sizlBitmap);
    if (reduced->surface() == nullptr || !ReduceToMono(*pdev, *psoPattern, *bits, pxlo, *reduced->surface())) {
      return FALSE;
    }
    mono = reduced->surface();
  }

  const LONG width = mono->sizlBitmap.cx;
  const LONG height = mono->sizlBitmap.cy;
  const LONG row_bytes = (width + 7) / 8;
  // An 8 x 8 pattern is packed one byte a row; others keep their row step.
  const bool packed = width == 8 && height == 8;
  const LONG stride = packed ? row_bytes : std::labs(mono->lDelta);
  const std::size_t pattern_bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  void* memory = BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(RealizedBrushBytes(pattern_bytes)));
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  auto* brush = new (memory) RealizedBrush{};
  brush->mask = psoMask;
  brush->hatch = iHatch;
  brush->number = NextBrushNumber(*pdev);
  brush->foreground = foreground;
  brush->background = background;
  brush->width = width;
  brush->height = height;
  brush->stride = stride;
  brush->format = BMF_1BPP;
  brush->bitmap_flags = BMF_TOPDOWN;
  brush->pattern_brush = iHatch >= HS_DDI_MAX ? 1 : 0;
  brush->given_width = brush->pattern_brush ? psoPattern->sizlBitmap.cx : 0;
  brush->given_height = brush->pattern_brush ? psoPattern->sizlBitmap.cy : 0;
  // pvScan0 is the top row whichever way the bitmap lies in memory, so a
  // bottom-up pattern is stored top row first as well.
  BYTE* out = PatternBitsOf(*brush);
  const auto copy_bytes = static_cast<std::size_t>(packed ? row_bytes : stride);
  for (LONG y = 0; y < height; ++y) {
    std::memcpy(out + static_cast<std::ptrdiff_t>(y) * stride,
                static_cast<const BYTE*>(mono->pvScan0) + static_cast<std::ptrdiff_t>(y) * mono->lDelta, copy_bytes);
  }
  pbo->pvRbrush = brush;
  return TRUE;
}

}  // namespace
}  // namespace harlune

extern "C" BOOL WINAPI DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                       XLATEOBJ* pxlo, ULONG iHatch) {
  try {
    return harlune::RealizeBrush(pbo, psoTarget, psoPattern, psoMask, pxlo, iHatch);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
