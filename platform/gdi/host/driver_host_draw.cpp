// The driver host's drawing calls: a bitmap placed on the page, scaled,
// cut to the surface or band, and handed to the driver's hook or the engine.
#include <algorithm>
#include <cstdlib>

#include "driver_host_state.h"
#include "gdi_pixels.h"
#include "gdi_stretch.h"
#include "gdi_surface.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi {
namespace {

constexpr LONG kMaxSide = 65535;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The colours of an image's pixel values.
Palette PaletteOfImage(const Bitmap& image) {
  if (internal::BitsPerPixel(image.format) <= 8 && !image.palette.empty()) return Palette::Indexed(image.palette);
  return Palette::ForFormat(image.format);
}

// A band is given up on after this many: no page has that many rows.
constexpr int kMaxBands = 65536;

}  // namespace

Palette EnginePalette(ULONG format, const Palette& device) {
  if (format == BMF_1BPP) return Palette::Monochrome();
  if (internal::BitsPerPixel(format) <= 8 && device.mode == PAL_INDEXED) return device;
  return Palette::ForFormat(format);
}

bool BitmapDraw::IsValid() const {
  LONG width = std::labs(static_cast<long>(destination.right) - destination.left) > kMaxSide
                   ? 0
                   : std::abs(destination.right - destination.left);
  LONG height = std::labs(static_cast<long>(destination.bottom) - destination.top) > kMaxSide
                    ? 0
                    : std::abs(destination.bottom - destination.top);
  if (width == 0 || height == 0 || !source.IsValid()) return false;
  switch (brush.kind) {
    case Fill::Kind::kNone:
    case Fill::Kind::kSolid: return true;
    case Fill::Kind::kPattern: return brush.pattern.IsValid();
  }
  return false;
}

bool BitmapDraw::operator==(const BitmapDraw& other) const {
  return destination.left == other.destination.left && destination.top == other.destination.top &&
         destination.right == other.destination.right && destination.bottom == other.destination.bottom &&
         source == other.source && rop3 == other.rop3 && brush == other.brush;
}

BOOL DriverHost::Impl::PlayDraw(const BitmapDraw& draw, POINTL band_origin, std::optional<Brush>& brush) {
  HostPdev& device = *pdev;
  if (!device.surface) return Fail(ERROR_INVALID_FUNCTION);
  // The rectangle in the surface's coordinates, edges in order.
  RECTL target = draw.destination;
  bool mirror_x = target.left > target.right;
  bool mirror_y = target.top > target.bottom;
  if (mirror_x) std::swap(target.left, target.right);
  if (mirror_y) std::swap(target.top, target.bottom);
  target = internal::Offset(target, -band_origin.x, -band_origin.y);
  RECTL bounds{0, 0, device.surface->sizlBitmap.cx, device.surface->sizlBitmap.cy};
  RECTL visible = internal::Intersect(target, bounds);
  if (internal::IsEmpty(visible)) return TRUE;

  // Who draws: the driver when the surface hooks the call, else the engine.
  auto surface = internal::FindSurface(device.hsurf);
  FLONG hooks = surface ? surface->hooks : 0;
  bool copy = draw.rop3 == 0xCC && draw.brush.kind == Fill::Kind::kNone;
  auto copy_bits = (hooks & HOOK_COPYBITS) ? Find<PFN_DrvCopyBits>(INDEX_DrvCopyBits) : nullptr;
  auto bit_blt = (hooks & HOOK_BITBLT) ? Find<PFN_DrvBitBlt>(INDEX_DrvBitBlt) : nullptr;
  auto stretch_blt = (hooks & HOOK_STRETCHBLT) ? Find<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt) : nullptr;

  // The source of exactly the visible part. A copy whose sizes differ goes
  // unscaled to a driver that hooks stretching, which scales it itself;
  // otherwise the host scales it here. Mirrored draws keep the host's own
  // scaling, as a driver's scaler need not mirror columns.
  LONG width = target.right - target.left, height = target.bottom - target.top;
  bool same_size = width == draw.source.width && height == draw.source.height && !mirror_x && !mirror_y;
  bool by_stretch = !same_size && copy && stretch_blt && !mirror_x && !mirror_y;
  std::optional<EngineBitmap> source;
  POINTL source_point{visible.left - target.left, visible.top - target.top};
  if (same_size || by_stretch) {
    source = EngineBitmap::View(draw.source);
  } else {
    auto original = EngineBitmap::View(draw.source);
    if (!original) return FALSE;
    auto view = internal::PixelView::Of(original->surface());
    Bitmap scaled = internal::ScaleNearest(*view, {0, 0, draw.source.width, draw.source.height}, target, mirror_x,
                                           mirror_y, visible, draw.source.palette);
    source = EngineBitmap::Create(scaled);
    source_point = {0, 0};
  }
  if (!source) return FALSE;

  bool by_driver = (copy && copy_bits) || bit_blt || by_stretch;
  Palette target_palette = by_driver ? device.palette : EnginePalette(device.surface->iBitmapFormat, device.palette);

  ColorTranslation xlate(PaletteOfImage(draw.source), target_palette);
  // A brush made for an earlier band is used again.
  if (!brush && draw.brush.kind == Fill::Kind::kSolid) brush.emplace(Brush::Solid(draw.brush.color, target_palette));
  if (!brush && draw.brush.kind == Fill::Kind::kPattern) {
    brush = Brush::Pattern(draw.brush.pattern, target_palette);
    if (!brush) return FALSE;
    if (by_driver) {
      brush->BindDriver(Find<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush), device.surface, device.palette);
    }
  }
  // The brush pattern stays put on the page while the bands move.
  POINTL brush_origin{-band_origin.x, -band_origin.y};
  ROP4 rop4 = ULONG{draw.rop3} * 0x101;
  BRUSHOBJ* brush_object = brush ? brush->get() : nullptr;

  SetLastError(ERROR_SUCCESS);
  BOOL drawn;
  if (by_stretch) {
    // The whole source onto the whole rectangle, cut to what the surface
    // shows: a rectangle clip where the rectangle reaches past it.
    RECTL whole_source{0, 0, draw.source.width, draw.source.height};
    bool cut = visible.left != target.left || visible.top != target.top || visible.right != target.right ||
               visible.bottom != target.bottom;
    ClipRegion clip = cut ? ClipRegion(std::span<const RECTL>(&visible, 1)) : ClipRegion::Trivial(visible);
    drawn = stretch_blt(device.surface, source->surface(), nullptr, clip.get(), xlate.get(), nullptr, nullptr, &target,
                        &whole_source, nullptr, COLORONCOLOR);
  } else {
    ClipRegion clip = ClipRegion::Trivial(visible);
    if (copy && copy_bits) {
      drawn = copy_bits(device.surface, source->surface(), clip.get(), xlate.get(), &visible, &source_point);
    } else if (bit_blt) {
      drawn = bit_blt(device.surface, source->surface(), nullptr, clip.get(), xlate.get(), &visible, &source_point,
                      nullptr, brush_object, &brush_origin, rop4);
    } else {
      drawn = EngBitBlt(device.surface, source->surface(), nullptr, clip.get(), xlate.get(), &visible, &source_point,
                        nullptr, brush_object, &brush_origin, rop4);
    }
  }
  if (!drawn && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
  return drawn;
}

BOOL DriverHost::Impl::Record(PageCall call) {
  auto surface = internal::FindSurface(pdev->hsurf);
  if (surface && surface->banding) {
    page.push_back(std::move(call));
    return TRUE;
  }
  std::optional<Brush> brush;
  if (auto* draw = std::get_if<BitmapDraw>(&call)) return PlayDraw(*draw, POINTL{0, 0}, brush);
  if (auto* text = std::get_if<TextDraw>(&call)) return PlayText(*text, POINTL{0, 0});
  return PlayPath(std::get<PathDraw>(call), POINTL{0, 0});
}

BOOL DriverHost::Impl::PlayBands() {
  auto start = Find<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
  auto next = Find<PFN_DrvNextBand>(INDEX_DrvNextBand);
  if (!start || !next) return Fail(ERROR_PROC_NOT_FOUND);
  POINTL origin{0, 0};
  if (!start(pdev->surface, &origin)) return FALSE;
  std::vector<std::optional<Brush>> brushes(page.size());
  for (int band = 0; origin.x != -1; ++band) {
    if (band == kMaxBands) return Fail(ERROR_INVALID_DATA);
    for (std::size_t i = 0; i < page.size(); ++i) {
      BOOL drawn = FALSE;
      if (auto* draw = std::get_if<BitmapDraw>(&page[i])) drawn = PlayDraw(*draw, origin, brushes[i]);
      if (auto* text = std::get_if<TextDraw>(&page[i])) drawn = PlayText(*text, origin);
      if (auto* path = std::get_if<PathDraw>(&page[i])) drawn = PlayPath(*path, origin);
      if (!drawn) return FALSE;
    }
    if (!next(pdev->surface, &origin)) return FALSE;
  }
  return TRUE;
}

}  // namespace platform::gdi
