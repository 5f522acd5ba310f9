// The block transfers, fills, pixels and lines of the display side's
// device contexts (drawing.h).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "device_context.h"
#include "gdi_rop.h"
#include "platform/base/last_error.h"

using namespace platform::user::internal;
using platform::user::ImagePixels;

namespace {

constexpr DWORD kRgbMask = 0x00FFFFFF;

BYTE Rop3Of(DWORD rop) { return static_cast<BYTE>((rop >> 16) & 0xFF); }

// The brush's colour as a pixel of `target` (black for a null brush, which
// no ROP with a pattern should meet).
DWORD BrushPixel(HDC hdc, const ImagePixels& target) {
  auto brush = FindBrush(hdc->brush);
  const COLORREF color = brush && !brush->null ? brush->color : 0;
  return target.monochrome ? MonochromePixel(color) : PixelOf(color);
}

// A source pixel as the target's format sees it (see drawing.h).
DWORD ConvertedSource(DWORD pixel, const ImagePixels& source, HDC source_dc, const ImagePixels& target,
                      HDC target_dc) {
  if (source.monochrome == target.monochrome) return pixel;
  if (target.monochrome) {
    return (pixel & kRgbMask) == (PixelOf(source_dc->background) & kRgbMask) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  const bool white = (pixel & kRgbMask) == kRgbMask;
  return PixelOf(white ? target_dc->background : target_dc->text_color);
}

void Store(ImagePixels& target, int x, int y, BYTE rop3, DWORD pattern, DWORD source) {
  DWORD& d = target.argb[static_cast<std::size_t>(y) * target.width + x];
  DWORD result = platform::gdi::internal::ApplyRop3(rop3, pattern, source, d) & kRgbMask;
  if (target.monochrome) result = result == kRgbMask ? kRgbMask : 0;
  d = 0xFF000000u | result;
}

// One transfer: each target pixel (tx, ty) of the clipped rectangle takes the
// source pixel `map` gives, or none for a ROP without a source.
template <typename Map>
BOOL Transfer(HDC target_dc, int x, int y, int width, int height, HDC source_dc, DWORD rop, Map map) {
  auto target = SurfaceOf(target_dc);
  if (!target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const BYTE rop3 = Rop3Of(rop);
  std::shared_ptr<ImagePixels> source;
  std::vector<DWORD> copy;  // the source as it was, when source and target are one
  if (platform::gdi::internal::RopUsesSource(rop3)) {
    source = SurfaceOf(source_dc);
    if (!source) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (source == target) copy = source->argb;
  }
  const DWORD pattern = BrushPixel(target_dc, *target);
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, target->width), bottom = std::min(y + height, target->height);
  for (int ty = top; ty < bottom; ++ty) {
    for (int tx = left; tx < right; ++tx) {
      DWORD s = 0;
      if (source) {
        int sx = 0, sy = 0;
        map(tx - x, ty - y, sx, sy);
        if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) continue;
        const std::size_t at = static_cast<std::size_t>(sy) * source->width + sx;
        s = ConvertedSource(copy.empty() ? source->argb[at] : copy[at], *source, source_dc, *target, target_dc);
      }
      Store(*target, tx, ty, rop3, pattern, s);
    }
  }
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return Transfer(hdc, x, y, cx, cy, hdcSrc, rop, [x1, y1](int dx, int dy, int& sx, int& sy) {
    sx = x1 + dx;
    sy = y1 + dy;
  });
}

extern "C" BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                  int ySrc, int wSrc, int hSrc, DWORD rop) {
  if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return TRUE;
  // A negative extent mirrors: the span runs back from the given edge.
  const bool mirror_x = (wDest < 0) != (wSrc < 0), mirror_y = (hDest < 0) != (hSrc < 0);
  const int left = wDest < 0 ? xDest + wDest + 1 : xDest, top = hDest < 0 ? yDest + hDest + 1 : yDest;
  const int src_left = wSrc < 0 ? xSrc + wSrc + 1 : xSrc, src_top = hSrc < 0 ? ySrc + hSrc + 1 : ySrc;
  const int width = std::abs(wDest), height = std::abs(hDest);
  const int src_width = std::abs(wSrc), src_height = std::abs(hSrc);
  return Transfer(hdcDest, left, top, width, height, hdcSrc, rop, [=](int dx, int dy, int& sx, int& sy) {
    // Each target pixel takes the source pixel its centre falls on.
    const int fx = static_cast<int>((2LL * dx + 1) * src_width / (2LL * width));
    const int fy = static_cast<int>((2LL * dy + 1) * src_height / (2LL * height));
    sx = src_left + (mirror_x ? src_width - 1 - fx : fx);
    sy = src_top + (mirror_y ? src_height - 1 - fy : fy);
  });
}

extern "C" int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  auto target = SurfaceOf(hDC);
  auto brush = FindBrush(hbr);
  if (!target || !brush || !lprc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (brush->null) return 1;
  const DWORD pixel = target->monochrome ? MonochromePixel(brush->color) : PixelOf(brush->color);
  for (int y = std::max<LONG>(lprc->top, 0); y < std::min<LONG>(lprc->bottom, target->height); ++y) {
    for (int x = std::max<LONG>(lprc->left, 0); x < std::min<LONG>(lprc->right, target->width); ++x) {
      target->argb[static_cast<std::size_t>(y) * target->width + x] = pixel;
    }
  }
  return 1;
}

extern "C" COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto target = SurfaceOf(hdc);
  if (!target || x < 0 || y < 0 || x >= target->width || y >= target->height) return CLR_INVALID;
  const DWORD pixel = target->monochrome ? MonochromePixel(color) : PixelOf(color);
  target->argb[static_cast<std::size_t>(y) * target->width + x] = pixel;
  return ColorOf(pixel);
}

extern "C" BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

extern "C" COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  auto target = SurfaceOf(hdc);
  if (!target || x < 0 || y < 0 || x >= target->width || y >= target->height) return CLR_INVALID;
  return ColorOf(target->argb[static_cast<std::size_t>(y) * target->width + x]);
}

extern "C" BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  if (!IsDeviceContext(hdc)) return FALSE;
  if (lppt) *lppt = hdc->position;
  hdc->position = POINT{x, y};
  return TRUE;
}

extern "C" BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  if (!IsDeviceContext(hdc)) return FALSE;
  auto pen = FindPen(hdc->pen);
  const POINT from = hdc->position;
  hdc->position = POINT{x, y};
  if (!pen || pen->null) return TRUE;
  // Bresenham's steps from the start, stopping before the end point.
  int px = from.x, py = from.y;
  const int dx = std::abs(x - px), dy = -std::abs(y - py);
  const int step_x = px < x ? 1 : -1, step_y = py < y ? 1 : -1;
  int error = dx + dy;
  while (px != x || py != y) {
    SetPixel(hdc, px, py, pen->color);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      px += step_x;
    }
    if (twice <= dx) {
      error += dx;
      py += step_y;
    }
  }
  return TRUE;
}
