// Scanline fill of polygons into row spans.
#include "gdi_path_fill.h"

#include <algorithm>
#include <cmath>

namespace platform::gdi::internal {

void Coverage::Add(LONG y, LONG left, LONG right) {
  if (right > left) rows_[y].emplace_back(left, right);
}

void Coverage::Normalize() {
  for (auto& [y, spans] : rows_) {
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<LONG, LONG>> merged;
    for (const auto& span : spans) {
      if (!merged.empty() && span.first <= merged.back().second) {
        merged.back().second = std::max(merged.back().second, span.second);
      } else {
        merged.push_back(span);
      }
    }
    spans = std::move(merged);
  }
}

std::vector<RECTL> Coverage::Rectangles() const {
  std::vector<RECTL> rectangles;
  for (const auto& [y, spans] : rows_) {
    for (const auto& span : spans) rectangles.push_back({span.first, y, span.second, y + 1});
  }
  return rectangles;
}

std::vector<PointF> ToPointF(std::span<const POINTFIX> points) {
  std::vector<PointF> out;
  out.reserve(points.size());
  for (POINTFIX p : points) out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  return out;
}

namespace {

struct Edge {
  PointF from;  // the upper end
  PointF to;
  int direction;  // +1 going down, -1 going up
};

struct Crossing {
  double x;
  int direction;
  bool operator<(const Crossing& other) const { return x < other.x; }
};

// The first pixel whose point is at or right of (below) a 28.4 value.
LONG FirstPixelFrom(double fix) { return static_cast<LONG>(std::ceil(fix / 16.0)); }

}  // namespace

void ScanPolygons(std::span<const std::vector<PointF>> polygons, bool winding, LONG limit_top, LONG limit_bottom,
                  Coverage& coverage) {
  std::vector<Edge> edges;
  double top = 0, bottom = 0;
  for (const auto& polygon : polygons) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      PointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
      if (a.y == b.y) continue;  // a level edge crosses no row
      Edge edge = a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1};
      if (edges.empty()) {
        top = edge.from.y;
        bottom = edge.to.y;
      }
      top = std::min(top, edge.from.y);
      bottom = std::max(bottom, edge.to.y);
      edges.push_back(edge);
    }
  }
  if (edges.empty()) return;
  // Rows whose point lies in [top, bottom).
  LONG first = std::max(FirstPixelFrom(top), limit_top);
  LONG last = std::min(FirstPixelFrom(bottom), limit_bottom);  // exclusive
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.from.y < b.from.y; });
  std::vector<Crossing> crossings;
  for (LONG y = first; y < last; ++y) {
    double sample = 16.0 * y;
    crossings.clear();
    for (const Edge& edge : edges) {
      if (edge.from.y > sample) break;  // sorted by top: no later edge reaches this row
      if (sample >= edge.to.y) continue;
      double t = (sample - edge.from.y) / (edge.to.y - edge.from.y);
      crossings.push_back({edge.from.x + t * (edge.to.x - edge.from.x), edge.direction});
    }
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      count += winding ? crossings[i].direction : 1;
      bool inside = winding ? count != 0 : (count & 1) != 0;
      if (inside) coverage.Add(y, FirstPixelFrom(crossings[i].x), FirstPixelFrom(crossings[i + 1].x));
    }
  }
}

}  // namespace platform::gdi::internal
