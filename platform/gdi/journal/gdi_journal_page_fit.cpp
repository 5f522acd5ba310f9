// A recorded page mapped onto the playing device's page.
#include "gdi_journal_page_fit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform::gdi::internal {
namespace {

// value x to / from, rounded to the nearest whole number (halves away from
// minus infinity), in 64 bits and held to the LONG range.
LONG Scale(LONG value, LONG to, LONG from) {
  const std::int64_t twice = 2 * static_cast<std::int64_t>(value) * to + from;
  const std::int64_t denominator = 2 * static_cast<std::int64_t>(from);
  std::int64_t scaled = twice / denominator;
  if (twice % denominator != 0 && twice < 0) --scaled;  // floor, not truncation
  return static_cast<LONG>(std::clamp<std::int64_t>(scaled, std::numeric_limits<LONG>::min(),
                                                    std::numeric_limits<LONG>::max()));
}

}  // namespace

PageFit::PageFit(SIZEL recorded, SIZEL playing)
    : recorded_(recorded),
      playing_(playing),
      identity_(recorded.cx <= 0 || recorded.cy <= 0 || playing.cx <= 0 || playing.cy <= 0 ||
                (recorded.cx == playing.cx && recorded.cy == playing.cy)) {}

LONG PageFit::MapX(LONG x) const { return Scale(x, playing_.cx, recorded_.cx); }
LONG PageFit::MapY(LONG y) const { return Scale(y, playing_.cy, recorded_.cy); }

std::optional<RECTL> PageFit::FitDestination(const RECTL& destination) const {
  if (identity_) return destination;
  RECTL fitted{MapX(destination.left), MapY(destination.top), MapX(destination.right), MapY(destination.bottom)};
  if (fitted.left == fitted.right || fitted.top == fitted.bottom) return std::nullopt;
  return fitted;
}

std::optional<BitmapDraw> PageFit::Fit(const BitmapDraw& draw) const {
  auto destination = FitDestination(draw.destination);
  if (!destination) return std::nullopt;
  BitmapDraw fitted = draw;
  fitted.destination = *destination;
  return fitted;
}

TextDraw PageFit::Fit(const TextDraw& text) const {
  if (identity_) return text;
  TextDraw fitted = text;
  fitted.origin = {MapX(text.origin.x), MapY(text.origin.y)};
  fitted.size_px = std::clamp<LONG>(Scale(text.size_px, playing_.cy, recorded_.cy), 1, kMaxFontPixels);
  return fitted;
}

PathDraw PageFit::Fit(const PathDraw& path) const {
  if (identity_) return path;
  PathDraw fitted = path;
  auto map = [&](POINTFIX& p) { p = {MapX(p.x), MapY(p.y)}; };
  for (PathFigure& figure : fitted.path.figures()) {
    map(figure.start);
    for (auto& run : figure.runs) std::for_each(run.points.begin(), run.points.end(), map);
  }
  if (path.line.geometric) {
    const double ratio = (static_cast<double>(playing_.cx) / recorded_.cx +
                          static_cast<double>(playing_.cy) / recorded_.cy) / 2;
    fitted.line.width_px = static_cast<FLOATL>(std::min(65535.0, path.line.width_px * ratio));
  }
  return fitted;
}

}  // namespace platform::gdi::internal
