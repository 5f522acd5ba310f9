// Polygons to pixels: which pixels a filled polygon covers, as row spans,
// and the ROP2 a path's pixels are combined with.
//
// Pixel (x, y) is the 28.4 point (16x, 16y): a point on a polygon's left
// or top edge is inside, one on its right or bottom edge is not, so a
// rectangle from (0, 0) to (10, 10) covers exactly pixels 0..9 each way.
#pragma once

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "platform/gdi/ddi_types.h"

namespace platform::gdi::internal {

// A set of pixels as sorted, disjoint spans [left, right) per row.
class Coverage {
 public:
  void Add(LONG y, LONG left, LONG right);
  // Merges each row's spans; call before reading rows().
  void Normalize();
  const std::map<LONG, std::vector<std::pair<LONG, LONG>>>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  // One rectangle per span (rows one pixel high).
  std::vector<RECTL> Rectangles() const;

 private:
  std::map<LONG, std::vector<std::pair<LONG, LONG>>> rows_;
};

// A polygon's points in 28.4, as doubles (the wide-line geometry is not
// on the 28.4 grid).
struct PointF {
  double x;
  double y;
};

// Adds the pixels inside the polygons: alternate (odd crossings) or
// winding (non-zero count) over all of them together. Rows outside
// `limit` (inclusive top, exclusive bottom) are not scanned.
void ScanPolygons(std::span<const std::vector<PointF>> polygons, bool winding, LONG limit_top, LONG limit_bottom,
                  Coverage& coverage);

std::vector<PointF> ToPointF(std::span<const POINTFIX> points);

// A ROP2 (R2_BLACK..R2_WHITE) applied to every bit of pen P and
// destination D.
constexpr ULONG ApplyRop2(ULONG r2, ULONG p, ULONG d) {
  ULONG table = r2 - 1;  // bit (2P + D) of it is the result
  ULONG result = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((table >> i) & 1)) continue;
    result |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  }
  return result;
}

// The ROP3 that does what a ROP2 does with the pattern as pen.
constexpr BYTE Rop3OfRop2(ULONG r2) {
  BYTE rop3 = 0;
  for (int i = 0; i < 8; ++i) {
    ULONG p = (i >> 2) & 1, d = i & 1;
    if (((r2 - 1) >> (2 * p + d)) & 1) rop3 = static_cast<BYTE>(rop3 | (1u << i));
  }
  return rop3;
}
static_assert(Rop3OfRop2(R2_COPYPEN) == 0xF0 && Rop3OfRop2(R2_NOP) == 0xAA && Rop3OfRop2(R2_XORPEN) == 0x5A);

}  // namespace platform::gdi::internal
