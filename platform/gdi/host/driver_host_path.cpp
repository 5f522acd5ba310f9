// The driver host's paths: strokes and fills handed to the driver's path
// hooks, with GDI's fallback for a fill the driver declines: the path as a
// region, painted through DrvPaint or DrvBitBlt with that region as clip.
#include <cmath>

#include "driver_host_state.h"
#include "gdi_path_fill.h"
#include "gdi_surface.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi {
namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The path moved by a band origin (in whole pixels, 16 units each).
Path Moved(const Path& path, POINTL band_origin) {
  Path moved = path;
  FIX dx = -band_origin.x * 16, dy = -band_origin.y * 16;
  auto move = [&](POINTFIX& p) { p = {p.x + dx, p.y + dy}; };
  for (PathFigure& figure : moved.figures()) {
    move(figure.start);
    for (auto& run : figure.runs) {
      for (POINTFIX& p : run.points) move(p);
    }
  }
  return moved;
}

LINEATTRS LineAttributes(const LineStyle& style) {
  LINEATTRS attributes{};
  attributes.fl = style.geometric ? LA_GEOMETRIC : 0;
  attributes.iJoin = style.join;
  attributes.iEndCap = style.end_cap;
  if (style.geometric) {
    attributes.elWidth.e = style.width_px;
  } else {
    attributes.elWidth.l = 1;
  }
  attributes.eMiterLimit = 10.0f;
  return attributes;
}

// The pixels a filled path covers on a surface of `size`, as rectangles.
std::vector<RECTL> RegionOf(const Path& path, bool winding, SIZEL size) {
  std::vector<std::vector<internal::PointF>> polygons;
  for (const auto& polygon : path.Flatten()) polygons.push_back(internal::ToPointF(polygon));
  internal::Coverage coverage;
  internal::ScanPolygons(polygons, winding, 0, size.cy, coverage);
  coverage.Normalize();
  std::vector<RECTL> rectangles;
  for (RECTL r : coverage.Rectangles()) {
    r.left = std::max<LONG>(r.left, 0);
    r.right = std::min(r.right, size.cx);
    if (r.right > r.left) rectangles.push_back(r);
  }
  return rectangles;
}

}  // namespace

bool PathDraw::IsValid() const {
  bool line_ok = std::isfinite(line.width_px) && line.width_px >= 0 && line.width_px <= 65535 &&
                 line.join <= JOIN_MITER && line.end_cap <= ENDCAP_BUTT;
  bool fills = operation != Operation::kStroke;
  bool brush_ok = !fills || brush.kind == Fill::Kind::kSolid ||
                  (brush.kind == Fill::Kind::kPattern && brush.pattern.IsValid());
  bool operation_ok = operation == Operation::kStroke || operation == Operation::kFill ||
                      operation == Operation::kStrokeAndFill;
  return operation_ok && path.IsValid() && line_ok && brush_ok && mix >= R2_BLACK && mix <= R2_WHITE;
}

BOOL DriverHost::Impl::PlayPath(const PathDraw& draw, POINTL band_origin) {
  HostPdev& device = *pdev;
  if (!device.surface) return Fail(ERROR_INVALID_FUNCTION);
  auto surface = internal::FindSurface(device.hsurf);
  FLONG hooks = surface ? surface->hooks : 0;
  auto hook = [&]<typename Hook>(FLONG flag, ULONG index) -> Hook {
    return (hooks & flag) ? Find<Hook>(index) : nullptr;
  };
  auto stroke_path = hook.operator()<PFN_DrvStrokePath>(HOOK_STROKEPATH, INDEX_DrvStrokePath);
  auto fill_path = hook.operator()<PFN_DrvFillPath>(HOOK_FILLPATH, INDEX_DrvFillPath);
  auto stroke_and_fill = hook.operator()<PFN_DrvStrokeAndFillPath>(HOOK_STROKEANDFILLPATH,
                                                                    INDEX_DrvStrokeAndFillPath);
  auto paint = hook.operator()<PFN_DrvPaint>(HOOK_PAINT, INDEX_DrvPaint);
  auto bit_blt = hook.operator()<PFN_DrvBitBlt>(HOOK_BITBLT, INDEX_DrvBitBlt);

  Path path = Moved(draw.path, band_origin);
  PathObject path_object(path);
  LINEATTRS attributes = LineAttributes(draw.line);
  POINTL brush_origin{-band_origin.x, -band_origin.y};
  MIX mix = (draw.mix << 8) | draw.mix;
  SIZEL size = device.surface->sizlBitmap;
  ClipRegion whole = ClipRegion::Trivial({0, 0, size.cx, size.cy});
  FLONG fill_mode = draw.winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  Palette engine_palette = EnginePalette(device.surface->iBitmapFormat, device.palette);

  // The fill's brush in the colours of whoever draws it.
  auto make_brush = [&](const Palette& palette, bool by_driver) -> std::optional<Brush> {
    if (draw.brush.kind == Fill::Kind::kSolid) return Brush::Solid(draw.brush.color, palette);
    auto brush = Brush::Pattern(draw.brush.pattern, palette);
    if (brush && by_driver) {
      brush->BindDriver(Find<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush), device.surface, device.palette);
    }
    return brush;
  };
  auto stroke = [&]() -> BOOL {
    SetLastError(ERROR_SUCCESS);
    BOOL drawn;
    if (stroke_path) {
      Brush pen = Brush::Solid(draw.pen_color, device.palette);
      drawn = stroke_path(device.surface, path_object.get(), whole.get(), nullptr, pen.get(), &brush_origin,
                          &attributes, mix);
    } else {
      Brush pen = Brush::Solid(draw.pen_color, engine_palette);
      drawn = EngStrokePath(device.surface, path_object.get(), whole.get(), nullptr, pen.get(), &brush_origin,
                            &attributes, mix);
    }
    if (!drawn && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return drawn;
  };
  // GDI's fallback: the path's region as a clip, painted with the brush.
  auto fill_region = [&]() -> BOOL {
    std::vector<RECTL> rectangles = RegionOf(path, draw.winding, size);
    if (rectangles.empty()) return TRUE;
    ClipRegion region(rectangles);
    RECTL bounds = region.get()->rclBounds;
    bool by_driver = paint || bit_blt;
    auto brush = make_brush(by_driver ? device.palette : engine_palette, by_driver);
    if (!brush) return FALSE;
    ROP4 rop4 = ULONG{internal::Rop3OfRop2(draw.mix)} * 0x101;
    SetLastError(ERROR_SUCCESS);
    BOOL drawn;
    if (paint) {
      drawn = paint(device.surface, region.get(), brush->get(), &brush_origin, mix);
    } else if (bit_blt) {
      drawn = bit_blt(device.surface, nullptr, nullptr, region.get(), nullptr, &bounds, nullptr, nullptr,
                      brush->get(), &brush_origin, rop4);
    } else {
      drawn = EngBitBlt(device.surface, nullptr, nullptr, region.get(), nullptr, &bounds, nullptr, nullptr,
                        brush->get(), &brush_origin, rop4);
    }
    if (!drawn && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return drawn;
  };

  switch (draw.operation) {
    case PathDraw::Operation::kStroke: return stroke();
    case PathDraw::Operation::kFill:
      if (fill_path) {
        auto brush = make_brush(device.palette, true);
        if (!brush) return FALSE;
        if (fill_path(device.surface, path_object.get(), whole.get(), brush->get(), &brush_origin, mix, fill_mode)) {
          return TRUE;
        }
      }
      return fill_region();
    case PathDraw::Operation::kStrokeAndFill:
      if (stroke_and_fill) {
        auto brush = make_brush(device.palette, true);
        if (!brush) return FALSE;
        Brush pen = Brush::Solid(draw.pen_color, device.palette);
        if (stroke_and_fill(device.surface, path_object.get(), whole.get(), nullptr, pen.get(), &attributes,
                            brush->get(), &brush_origin, mix, fill_mode)) {
          return TRUE;
        }
      }
      return fill_region() && stroke();
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

}  // namespace platform::gdi
