// Paths: the path value GDI's path brackets build, its flattening, and the
// PATHOBJ a driver enumerates.
#include <algorithm>
#include <cmath>

#include "errno_map.h"
#include "gdi_object_table.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi {
namespace {

// A flattened bezier strays at most this far (28.4 units: a quarter pixel)
// from the curve; deeper than kMaxDepth halvings it is close enough anyway.
constexpr double kFlatness = 4.0;
constexpr int kMaxDepth = 16;

struct PointD {
  double x;
  double y;
};

double DistanceToChord(PointD p, PointD a, PointD b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length = std::hypot(dx, dy);
  if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

POINTFIX Round(PointD p) { return {static_cast<FIX>(std::lround(p.x)), static_cast<FIX>(std::lround(p.y))}; }

// De Casteljau halving until both control points lie near the chord.
void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, int depth, std::vector<POINTFIX>& out) {
  if (depth >= kMaxDepth || (DistanceToChord(p1, p0, p3) <= kFlatness && DistanceToChord(p2, p0, p3) <= kFlatness)) {
    out.push_back(Round(p3));
    return;
  }
  auto mid = [](PointD a, PointD b) { return PointD{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  PointD a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  PointD d = mid(a, b), e = mid(b, c), m = mid(d, e);
  FlattenBezier(p0, a, d, m, depth + 1, out);
  FlattenBezier(m, e, c, p3, depth + 1, out);
}

PointD D(POINTFIX p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// One PATHOBJ_bEnum batch.
struct Batch {
  FLONG flags;
  std::vector<POINTFIX> points;
};

}  // namespace

void Path::MoveTo(POINTFIX point) {
  figures_.push_back(PathFigure{point, {}, false});
  pen_ = point;
  figure_open_ = true;
}

void Path::LineTo(POINTFIX point) {
  if (!figure_open_) MoveTo(pen_);
  auto& runs = figures_.back().runs;
  if (runs.empty() || runs.back().beziers) runs.push_back({false, {}});
  runs.back().points.push_back(point);
  pen_ = point;
}

void Path::BezierTo(POINTFIX control1, POINTFIX control2, POINTFIX end) {
  if (!figure_open_) MoveTo(pen_);
  auto& runs = figures_.back().runs;
  if (runs.empty() || !runs.back().beziers) runs.push_back({true, {}});
  runs.back().points.insert(runs.back().points.end(), {control1, control2, end});
  pen_ = end;
}

void Path::CloseFigure() {
  if (!figure_open_) return;
  figures_.back().closed = true;
  pen_ = figures_.back().start;
  figure_open_ = false;
}

ULONG Path::CurveCount() const {
  std::size_t count = 0;
  for (const PathFigure& figure : figures_) {
    for (const auto& run : figure.runs) count += run.beziers ? run.points.size() / 3 : run.points.size();
    if (figure.closed && !figure.runs.empty()) ++count;
  }
  return static_cast<ULONG>(std::min<std::size_t>(count, 0xFFFFFFFFu));
}

std::size_t Path::PointCount() const {
  std::size_t count = 0;
  for (const PathFigure& figure : figures_) {
    ++count;
    for (const auto& run : figure.runs) count += run.points.size();
  }
  return count;
}

bool Path::IsValid() const {
  for (const PathFigure& figure : figures_) {
    for (const auto& run : figure.runs) {
      if (run.points.empty() || (run.beziers && run.points.size() % 3 != 0)) return false;
    }
  }
  return PointCount() <= kMaxPoints;
}

std::vector<std::vector<POINTFIX>> Path::Flatten() const {
  std::vector<std::vector<POINTFIX>> polygons;
  for (const PathFigure& figure : figures_) {
    if (figure.runs.empty()) continue;
    std::vector<POINTFIX> polygon{figure.start};
    for (const auto& run : figure.runs) {
      if (!run.beziers) {
        polygon.insert(polygon.end(), run.points.begin(), run.points.end());
        continue;
      }
      for (std::size_t i = 0; i + 2 < run.points.size(); i += 3) {
        FlattenBezier(D(polygon.back()), D(run.points[i]), D(run.points[i + 1]), D(run.points[i + 2]), 0, polygon);
      }
    }
    polygons.push_back(std::move(polygon));
  }
  return polygons;
}

struct PathObject::Impl {
  PATHOBJ object{};
  Path path;
  std::vector<Batch> batches;
  std::size_t next = 0;
};

namespace {

using PathSet = internal::LiveSet<PATHOBJ, PathObject::Impl>;

PathSet& Paths() {
  static PathSet* set = new PathSet;
  return *set;
}

// A figure without a segment draws nothing and is left out.
std::vector<Batch> BatchesOf(const Path& path) {
  std::vector<Batch> batches;
  for (const PathFigure& figure : path.figures()) {
    for (std::size_t r = 0; r < figure.runs.size(); ++r) {
      const auto& run = figure.runs[r];
      Batch batch{run.beziers ? PD_BEZIERS : 0, {}};
      if (r == 0) {
        batch.flags |= PD_BEGINSUBPATH;
        batch.points.push_back(figure.start);
      }
      if (r + 1 == figure.runs.size()) batch.flags |= PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0);
      batch.points.insert(batch.points.end(), run.points.begin(), run.points.end());
      batches.push_back(std::move(batch));
    }
  }
  return batches;
}

}  // namespace

PathObject::PathObject(const Path& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->batches = BatchesOf(path);
  impl_->object.cCurves = path.CurveCount();
  for (const auto& figure : path.figures()) {
    for (const auto& run : figure.runs) {
      if (run.beziers) impl_->object.fl |= PO_BEZIERS;
    }
  }
  Paths().Add(&impl_->object, impl_.get());
}

PathObject::PathObject(PathObject&&) noexcept = default;
PathObject& PathObject::operator=(PathObject&& other) noexcept {
  if (this != &other) {
    if (impl_) Paths().Remove(&impl_->object);
    impl_ = std::move(other.impl_);
  }
  return *this;
}
PathObject::~PathObject() {
  if (impl_) Paths().Remove(&impl_->object);
}

PATHOBJ* PathObject::get() const { return impl_ ? &impl_->object : nullptr; }

const Path* PathOfObject(const PATHOBJ* object) {
  const PathObject::Impl* impl = Paths().Find(object);
  return impl ? &impl->path : nullptr;
}

}  // namespace platform::gdi

extern "C" {

void WINAPI PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (auto* impl = platform::gdi::Paths().Find(ppo)) impl->next = 0;
}

BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (!ppd) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *ppd = PATHDATA{0, 0, nullptr};
  auto* impl = platform::gdi::Paths().Find(ppo);
  if (!impl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (impl->next >= impl->batches.size()) return FALSE;
  auto& batch = impl->batches[impl->next++];
  ppd->flags = batch.flags;
  ppd->count = static_cast<ULONG>(batch.points.size());
  ppd->pptfx = batch.points.data();
  return impl->next < impl->batches.size() ? TRUE : FALSE;
}

void WINAPI PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  if (!prectfx) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  const platform::gdi::Path* path = platform::gdi::PathOfObject(ppo);
  if (!path) return;
  bool first = true;
  auto take = [&](POINTFIX p) {
    if (first) {
      *prectfx = RECTFX{p.x, p.y, p.x, p.y};
      first = false;
      return;
    }
    prectfx->xLeft = std::min(prectfx->xLeft, p.x);
    prectfx->yTop = std::min(prectfx->yTop, p.y);
    prectfx->xRight = std::max(prectfx->xRight, p.x);
    prectfx->yBottom = std::max(prectfx->yBottom, p.y);
  };
  for (const auto& figure : path->figures()) {
    if (figure.runs.empty()) continue;
    take(figure.start);
    for (const auto& run : figure.runs) {
      for (POINTFIX p : run.points) take(p);
    }
  }
}

}  // extern "C"
