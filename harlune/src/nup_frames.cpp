// The N-up frames of a sheet.
#include "nup_frames.h"

#include <algorithm>

#include "pdev_cell_placement.h"

namespace harlune {

namespace {

struct Bitmap {
  std::span<BYTE> bits;
  LONG width;
  LONG height;
  LONG stride;
};

// Blackens [left, right) x [top, bottom), cut to the bitmap.
void FillBlack(const Bitmap& b, LONG left, LONG top, LONG right, LONG bottom) {
  left = std::max<LONG>(left, 0);
  top = std::max<LONG>(top, 0);
  right = std::min(right, b.width);
  bottom = std::min(bottom, b.height);
  for (LONG y = top; y < bottom; ++y) {
    BYTE* row = b.bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.stride);
    for (LONG x = left; x < right; ++x) row[x >> 3] = static_cast<BYTE>(row[x >> 3] & ~(0x80 >> (x & 7)));
  }
}

void Frame(const Bitmap& b, LONG left, LONG top, LONG right, LONG bottom, LONG width) {
  FillBlack(b, left - width, top - width, right + width, top);          // top
  FillBlack(b, left - width, bottom, right + width, bottom + width);    // bottom
  FillBlack(b, left - width, top, left, bottom);                        // left
  FillBlack(b, right, top, right + width, bottom);                      // right
}

}  // namespace

void DrawNupFrames(const PDEV& pdev, std::span<BYTE> bits, LONG width_px, LONG height_px, LONG stride_bytes) {
  const CompositionState& c = pdev.page.composition;
  if (!c.border || width_px <= 0 || height_px <= 0 || stride_bytes < (width_px + 7) / 8) return;
  if (bits.size() < static_cast<std::size_t>(stride_bytes) * static_cast<std::size_t>(height_px)) return;
  const Bitmap bitmap{bits, width_px, height_px, stride_bytes};

  const int n = std::max(c.pages_per_sheet, 1);
  const int page = std::max(pdev.page.page_number, 1);
  const int first_on_sheet = c.booklet ? page : page - (page - 1) % n;
  CellPlacement placement = CellPlacementOf(pdev);
  const LONG columns = std::max(placement.grid.columns, 1);
  const LONG rows = std::max(placement.grid.rows, 1);
  for (int p = first_on_sheet; p <= page; ++p) {
    placement.cell = CellOfPage(c.page_order, p, n, c.grid);
    POINTL origin{};
    if (c.computes_zoom) {
      origin = CellOrigin(placement);
    } else {
      origin = POINTL{placement.sheet_width_px / columns * (placement.cell % columns),
                      placement.sheet_height_px / rows * (placement.cell / columns)};
    }
    Frame(bitmap, origin.x, origin.y, origin.x + placement.page_width_px, origin.y + placement.page_height_px,
          std::max<LONG>(c.border_width_px, 1));
  }
}

}  // namespace harlune
