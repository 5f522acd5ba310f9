// The finish panel: a picture of the sheets the job comes out on, by N-up,
// page order, orientation, duplex, cover sheet and booklet.
#include <algorithm>
#include <utility>

#include "platform/user/resource.h"
#include "preview_content.h"
#include "preview_panels.h"

namespace caddow {
namespace {

constexpr UINT kFinishHeading = 13100;
constexpr int kPictureTop = 40;  // below the filled area's top
constexpr int kLabelHeight = 14;
constexpr UINT kPageNumberBase = 30470;  // + the page number, 1 to 16

// The sheet pictures by N-up (0, 1, 3, 5), portrait then landscape; 10
// higher with border lines. The cells each picture has, columns x rows.
struct SheetRow {
  LONG nup;
  UINT portrait;
  UINT landscape;
  int columns[2];
  int rows[2];
};
constexpr SheetRow kSheets[] = {
    {0, 30450, 30454, {1, 1}, {1, 1}},
    {1, 30451, 30455, {2, 1}, {1, 2}},
    {3, 30452, 30456, {2, 2}, {2, 2}},
    {5, 30453, 30457, {4, 2}, {2, 4}},
};
constexpr UINT kBorderLines = 10;
constexpr UINT kLandscapeOverlay = 22;

// The booklet pictures by binding position, and its six pages.
constexpr UINT kBookletSheets[] = {30551, 30550, 30553, 30552};
constexpr UINT kBookletPages[] = {30526, 30535, 30537, 30538, 30540, 30533};
// Staples by position, portrait / landscape; punches by kind.
constexpr UINT kStaples[][2] = {{0, 0}, {30576, 30598}, {30580, 30602}, {30581, 30603}, {30574, 30596}, {30578, 30600}};
constexpr UINT kPunches[] = {0, 30566, 30569, 30568, 30570, 30573, 30572};
constexpr UINT kBindings = 30560;  // + the binding edge

SIZE BitmapSize(HMODULE module, UINT id) {
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
  if (bitmap == nullptr) return SIZE{0, 0};
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  DeleteObject(bitmap);
  return SIZE{size.bmWidth, size.bmHeight};
}

const SheetRow& SheetOf(LONG nup) {
  for (const SheetRow& row : kSheets) {
    if (row.nup == nup) return row;
  }
  return kSheets[0];
}

int PageCount(const DRVBLOCKS& b) {
  if (b.BookletPaper != 0) return 6;
  if (b.CoverSheet != 0) return b.Duplex ? 2 : 1;
  switch (b.Nup) {
    case 1: return 2;
    case 3: return 4;
    case 5: return 8;
  }
  return 1;
}

// The cell of page `index` of a sheet by the N-up page order: 1 transposes
// rows and columns, 2 mirrors the columns, 3 does both.
std::pair<int, int> CellOf(int index, int columns, int rows, LONG order) {
  const bool transposed = order == 1 || order == 3;
  const bool mirrored = order == 2 || order == 3;
  int column = transposed ? index / rows : index % columns;
  const int row = transposed ? index % rows : index / columns;
  if (mirrored) column = columns - 1 - column;
  return {column, row};
}

// One sheet centred at (cx, cy) with the numbers of pages first..first+count-1.
RECT DrawSheet(HDC dc, HMODULE module, const DRVBLOCKS& b, int cx, int cy, int first, int count) {
  const SheetRow& row = SheetOf(b.Nup);
  const bool landscape = b.Orientation == 2;
  const UINT id = (landscape ? row.landscape : row.portrait) + (b.NupBorder ? kBorderLines : 0);
  const SIZE size = BitmapSize(module, id);
  const int left = cx - size.cx / 2, top = cy - size.cy / 2;
  DrawTransparentBitmap(dc, module, id, left, top);
  const int columns = row.columns[landscape], rows = row.rows[landscape];
  const int cell_w = std::max<LONG>(1, (size.cx - 2) / columns), cell_h = std::max<LONG>(1, (size.cy - 2) / rows);
  for (int i = 0; i < count && i < columns * rows; ++i) {
    const auto [column, cell_row] = CellOf(i, columns, rows, b.NupOrder);
    const UINT number = kPageNumberBase + static_cast<UINT>(first + i);
    const SIZE digit = BitmapSize(module, number);
    DrawTransparentBitmap(dc, module, number, left + 1 + column * cell_w + (cell_w - digit.cx) / 2,
                          top + 1 + cell_row * cell_h + (cell_h - digit.cy) / 2);
  }
  return RECT{left, top, left + size.cx, top + size.cy};
}

void DrawCoverSheet(HDC dc, HMODULE module, const DRVBLOCKS& b, int cx, int cy, int page, bool numbered) {
  DRVBLOCKS single = b;
  single.Nup = 0;
  const RECT sheet = DrawSheet(dc, module, single, cx, cy, page, numbered ? 1 : 0);
  const UINT turn = b.Orientation == 2 ? kLandscapeOverlay : 0;
  if (b.BindingEdge >= 0 && b.BindingEdge <= 3) {
    DrawTransparentBitmap(dc, module, kBindings + static_cast<UINT>(b.BindingEdge) + turn, sheet.left, sheet.top);
  }
  if (b.Staple && b.StaplePosition >= 1 && b.StaplePosition <= 5) {
    DrawTransparentBitmap(dc, module, kStaples[b.StaplePosition][b.Orientation == 2], sheet.left, sheet.top);
  }
  if (b.Punch && b.PunchKind >= 1 && b.PunchKind <= 6) {
    DrawTransparentBitmap(dc, module, kPunches[b.PunchKind] + turn, sheet.left, sheet.top);
  }
}

void DrawBooklet(HDC dc, HMODULE module, const DRVBLOCKS& b, int cx, int cy) {
  const LONG position = std::clamp<LONG>(b.BindingPosition, 0, 3);
  const UINT id = kBookletSheets[position];
  const SIZE size = BitmapSize(module, id);
  const int left = cx - size.cx / 2, top = cy - size.cy / 2;
  DrawTransparentBitmap(dc, module, id, left, top);
  // Side by side (left and right binding) the halves are columns, else rows;
  // the pages run from the bound edge.
  const bool side_by_side = size.cx > size.cy;
  const bool reversed = position == 2 || position == 3;
  for (int i = 0; i < 6; ++i) {
    const int half = (i / 3) ^ (reversed ? 1 : 0), step = i % 3;
    const SIZE page = BitmapSize(module, kBookletPages[i]);
    int x = 0, y = 0;
    if (side_by_side) {
      x = left + half * size.cx / 2 + (size.cx / 2 - page.cx) / 2;
      y = top + 4 + step * (size.cy - 8) / 3;
    } else {
      x = left + 4 + step * (size.cx - 8) / 3;
      y = top + half * size.cy / 2 + (size.cy / 2 - page.cy) / 2;
    }
    DrawTransparentBitmap(dc, module, kBookletPages[i], x, y);
  }
}

}  // namespace

void PaintFinish(HWND page, HDC dc, SIZE size, RECT fill, const DRVSETTINGS& settings, HMODULE module) {
  DrawPanelText(page, dc, kFinishHeading, RECT{0, 5, size.cx, 20}, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  const DRVBLOCKS& b = settings.Blocks;
  const bool booklet = b.BookletPaper != 0, cover = b.CoverSheet != 0, duplex = b.Duplex != 0;
  const int count = PageCount(b);
  const int top = fill.top + kPictureTop;
  const int width = fill.right - fill.left, height = fill.bottom - top;
  if (width <= 0 || height <= 0) return;
  const int middle = fill.left + width / 2;

  // The labels over the two halves.
  std::pair<UINT, UINT> labels{0, 0};
  if (booklet) {
    labels = (b.BindingPosition == 1 || b.BindingPosition == 3) ? std::pair<UINT, UINT>{13112, 13111}
                                                                 : std::pair<UINT, UINT>{13111, 13112};
  } else if (cover) {
    labels = {13121, 13122};
  } else if (duplex) {
    labels = {13101, 13102};
  }
  if (labels.first != 0) {
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    DrawPanelText(page, dc, labels.first, RECT{fill.left, top - kLabelHeight - 2, middle, top - 2}, format);
    DrawPanelText(page, dc, labels.second, RECT{middle, top - kLabelHeight - 2, fill.right, top - 2}, format);
  }

  // The picture, in a memory DC of its own over the fill.
  HDC picture = CreateCompatibleDC(dc);
  HBITMAP canvas = CreateBitmap(width, height, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(picture, canvas);
  HBRUSH brush = CreateSolidBrush(kPanelFill);
  const RECT all{0, 0, width, height};
  FillRect(picture, &all, brush);
  DeleteObject(brush);
  const int quarter = width / 4, centre_y = height / 2;
  if (booklet) {
    DrawBooklet(picture, module, b, width / 2, centre_y);
  } else if (cover) {
    DrawCoverSheet(picture, module, b, quarter, centre_y, 1, true);
    DrawCoverSheet(picture, module, b, 3 * quarter, centre_y, 2, count == 2);
  } else if (duplex) {
    DrawSheet(picture, module, b, quarter, centre_y, 1, count);
    DrawSheet(picture, module, b, 3 * quarter, centre_y, 1 + count, count);
  } else {
    DrawSheet(picture, module, b, width / 2, centre_y, 1, count);
  }

  // Onto the panel; turned by 180 degrees for the rotate setting, each half
  // of a duplex picture on its own.
  if (b.Rotate180 && !booklet && !cover) {
    if (duplex) {
      const int half = width / 2;
      StretchBlt(dc, fill.left + half - 1, top + height - 1, -half, -height, picture, 0, 0, half, height, SRCCOPY);
      StretchBlt(dc, fill.left + width - 1, top + height - 1, -(width - half), -height, picture, half, 0,
                 width - half, height, SRCCOPY);
    } else {
      StretchBlt(dc, fill.left + width - 1, top + height - 1, -width, -height, picture, 0, 0, width, height, SRCCOPY);
    }
  } else {
    BitBlt(dc, fill.left, top, width, height, picture, 0, 0, SRCCOPY);
  }
  SelectObject(picture, old);
  DeleteObject(canvas);
  DeleteDC(picture);
}

}  // namespace caddow
