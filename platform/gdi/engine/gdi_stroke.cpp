// Strokes: the pixels of cosmetic and geometric lines, and EngStrokePath,
// which draws them in the brush's colour through the mix and the clip.
#include "gdi_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "errno_map.h"
#include "gdi_brush.h"
#include "gdi_clip.h"
#include "gdi_pixels.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi::internal {
namespace {

// The pixel nearest a 28.4 coordinate (pixel n is at 16n; halves go right/down).
LONG NearestPixel(FIX value) { return static_cast<LONG>(std::floor((static_cast<double>(value) + 8.0) / 16.0)); }

void AddPixel(LONG x, LONG y, const RECTL& limit, Coverage& coverage) {
  if (x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom) coverage.Add(y, x, x + 1);
}

// Bresenham from (x0, y0) towards (x1, y1): one pixel per step of the
// major axis, the end pixel left for the next segment.
void CosmeticSegment(LONG x0, LONG y0, LONG x1, LONG y1, const RECTL& limit, Coverage& coverage) {
  long long dx = std::llabs(static_cast<long long>(x1) - x0), dy = std::llabs(static_cast<long long>(y1) - y0);
  int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  bool x_major = dx >= dy;
  long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
  long long error = 2 * minor - major;
  LONG x = x0, y = y0;
  for (long long step = 0; step < major; ++step) {
    AddPixel(x, y, limit, coverage);
    if (error > 0) {
      if (x_major) y += sy; else x += sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    if (x_major) x += sx; else y += sy;
  }
}

PointF Plus(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF Minus(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }

std::vector<PointF> Disc(PointF centre, double radius) {
  constexpr int kSides = 32;
  std::vector<PointF> disc;
  for (int i = 0; i < kSides; ++i) {
    double angle = 2 * std::numbers::pi * i / kSides;
    disc.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return disc;
}

}  // namespace

void StrokeCosmetic(const Path& path, const RECTL& limit, Coverage& coverage) {
  auto polygons = path.Flatten();
  std::size_t index = 0;
  for (const PathFigure& figure : path.figures()) {
    if (figure.runs.empty()) continue;  // Flatten leaves these out too
    std::vector<POINTFIX> points = polygons[index++];
    if (figure.closed) points.push_back(points.front());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      CosmeticSegment(NearestPixel(points[i].x), NearestPixel(points[i].y), NearestPixel(points[i + 1].x),
                      NearestPixel(points[i + 1].y), limit, coverage);
    }
  }
}

void StrokeGeometric(const Path& path, double width_px, ULONG join, ULONG end_cap, const RECTL& limit,
                     Coverage& coverage) {
  double half = width_px * 8.0;  // half the width in 28.4
  std::vector<std::vector<PointF>> shapes;
  std::size_t index = 0;
  auto polygons = path.Flatten();
  for (const PathFigure& figure : path.figures()) {
    if (figure.runs.empty()) continue;
    std::vector<PointF> points = ToPointF(polygons[index++]);
    if (figure.closed && points.size() > 1) points.push_back(points.front());
    // Each segment (points[i] to points[i + 1]) with its offset to one side.
    std::vector<PointF> normals;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      PointF d = Minus(points[i + 1], points[i]);
      double length = std::hypot(d.x, d.y);
      PointF normal = length == 0 ? PointF{0, 0} : PointF{-d.y / length * half, d.x / length * half};
      normals.push_back(normal);
      PointF a = points[i], b = points[i + 1];
      if (length == 0) continue;
      PointF along{d.x / length * half, d.y / length * half};
      if (end_cap == ENDCAP_SQUARE && !figure.closed) {
        if (i == 0) a = Minus(a, along);
        if (i + 2 == points.size()) b = Plus(b, along);
      }
      shapes.push_back({Plus(a, normal), Plus(b, normal), Minus(b, normal), Minus(a, normal)});
    }
    // Joins: at each inner vertex, and for a closed figure at its start.
    std::size_t segments = normals.size();
    auto add_join = [&](PointF vertex, PointF before, PointF after) {
      if (join == JOIN_ROUND) {
        shapes.push_back(Disc(vertex, half));
      } else {
        shapes.push_back({vertex, Plus(vertex, before), Plus(vertex, after)});
        shapes.push_back({vertex, Minus(vertex, before), Minus(vertex, after)});
      }
    };
    for (std::size_t i = 1; i < segments; ++i) add_join(points[i], normals[i - 1], normals[i]);
    if (figure.closed && segments > 1) add_join(points.front(), normals.back(), normals.front());
    if (!figure.closed && end_cap == ENDCAP_ROUND) {
      shapes.push_back(Disc(points.front(), half));
      shapes.push_back(Disc(points.back(), half));
    }
  }
  // Each shape on its own: their orientations differ, and together a
  // winding count could cancel where they overlap.
  for (const auto& shape : shapes) {
    std::vector<std::vector<PointF>> one{shape};
    Coverage part;
    ScanPolygons(one, true, limit.top, limit.bottom, part);
    for (const auto& [y, spans] : part.rows()) {
      for (const auto& span : spans) coverage.Add(y, std::max(span.first, limit.left), std::min(span.second, limit.right));
    }
  }
}

namespace {

BOOL Refuse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

constexpr double kMaxWidthPx = 65535.0;

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                LINEATTRS* plineattrs, MIX mix) {
  auto target = PixelView::Of(pso);
  const Path* path = PathOfObject(ppo);
  ULONG r2 = mix & 0xFF;
  if (!target || !path || !pbo || !plineattrs || r2 < R2_BLACK || r2 > R2_WHITE) {
    return Refuse(ERROR_INVALID_PARAMETER);
  }
  if ((plineattrs->fl & LA_STYLED) || plineattrs->pstyle || plineattrs->cstyle != 0) {
    return Refuse(ERROR_NOT_SUPPORTED);
  }
  bool geometric = (plineattrs->fl & LA_GEOMETRIC) != 0;
  double width = geometric ? static_cast<double>(plineattrs->elWidth.e) : 1.0;
  if (!std::isfinite(width) || width < 0 || width > kMaxWidthPx) return Refuse(ERROR_INVALID_PARAMETER);
  std::optional<BrushPattern> pattern;
  if (pbo->iSolidColor == BRUSHOBJ_NOT_SOLID) {
    pattern = PatternOf(pbo);
    if (!pattern || pattern->width <= 0 || pattern->height <= 0) return Refuse(ERROR_INVALID_PARAMETER);
  }
  auto parts = ClipTarget(pco, target->bounds());
  if (!parts) return Refuse(ERROR_INVALID_PARAMETER);
  if (r2 == R2_NOP || parts->empty()) return TRUE;

  Coverage coverage;
  RECTL limit = target->bounds();
  // A geometric line thinner than a pixel still shows, one pixel wide.
  if (!geometric || width <= 1.0) {
    StrokeCosmetic(*path, limit, coverage);
  } else {
    StrokeGeometric(*path, width, plineattrs->iJoin, plineattrs->iEndCap, limit, coverage);
  }
  coverage.Normalize();

  POINTL origin = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
  auto wrap = [](long long value, LONG size) {
    long long r = value % size;
    return static_cast<std::size_t>(r < 0 ? r + size : r);
  };
  ULONG keep = target->value_mask();
  for (const RECTL& part : *parts) {
    for (auto row = coverage.rows().lower_bound(part.top); row != coverage.rows().end() && row->first < part.bottom;
         ++row) {
      LONG y = row->first;
      for (const auto& span : row->second) {
        for (LONG x = std::max(span.first, part.left); x < std::min(span.second, part.right); ++x) {
          ULONG pen = pbo->iSolidColor;
          if (pattern) {
            pen = (*pattern->values)[wrap(static_cast<long long>(y) - origin.y, pattern->height) *
                                         static_cast<std::size_t>(pattern->width) +
                                     wrap(static_cast<long long>(x) - origin.x, pattern->width)];
          }
          target->Set(x, y, ApplyRop2(r2, pen, target->Get(x, y)) & keep);
        }
      }
    }
  }
  return TRUE;
}

}  // namespace
}  // namespace platform::gdi::internal

extern "C" {

BOOL WINAPI EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          LINEATTRS* plineattrs, MIX mix) {
  return platform::internal::GuardExport<BOOL>(FALSE, [&] {
    return platform::gdi::internal::StrokePath(pso, ppo, pco, pbo, pptlBrushOrg, plineattrs, mix);
  });
}

}  // extern "C"
