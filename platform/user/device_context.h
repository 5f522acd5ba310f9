// The device contexts of the display side and the drawing objects they
// select: one table of live DCs (display, memory and paint DCs), the bitmap
// table, and the pens, brushes and fonts.
#pragma once

#include <memory>
#include <string>

#include "image_objects.h"
#include "platform/user/drawing.h"

namespace platform::user::internal {

enum class DcKind { kDisplay, kMemory, kPaint };

}  // namespace platform::user::internal

struct HDC__ {
  platform::user::internal::DcKind kind = platform::user::internal::DcKind::kDisplay;
  HBITMAP bitmap = nullptr;  // a memory DC's selected bitmap
  HWND window = nullptr;     // a paint DC's window
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  COLORREF text_color = 0x000000;
  COLORREF background = 0xFFFFFF;
  int background_mode = OPAQUE;
  POINT position{0, 0};
};

namespace platform::user::internal {

// The bitmaps LoadBitmapW, CreateBitmap and CreateCompatibleBitmap make.
ImageObjects& TheBitmaps();
// The stock 1 x 1 monochrome bitmap a memory DC starts with; never freed.
HBITMAP StockBitmap();

// A new DC of `kind`, with the stock pen, brush and font (and for a memory
// DC the stock bitmap); null when memory runs out.
HDC NewDeviceContext(DcKind kind);
bool IsDeviceContext(HDC hdc);
// Takes a DC out of the table and frees it; false for no live DC.
bool DeleteDeviceContext(HDC hdc);

struct PenObject {
  COLORREF color = 0;
  bool null = false;
};
struct BrushObject {
  COLORREF color = 0;
  bool null = false;
};
struct FontObject {
  std::u16string face;
  LONG size_px = 0;
};
enum class ObjectKind { kNone, kBitmap, kPen, kBrush, kFont };
ObjectKind KindOf(HGDIOBJ object);
std::shared_ptr<const PenObject> FindPen(HPEN pen);
std::shared_ptr<const BrushObject> FindBrush(HBRUSH brush);
std::shared_ptr<const FontObject> FindFont(HFONT font);
// DeleteObject for pens, brushes and fonts (stock objects stay); false for
// another handle.
bool DeleteDrawingObject(HGDIOBJ object);

// The pixels a DC draws on: a memory DC's selected bitmap, a paint DC's
// window surface; null for a display DC or a DC that is no DC.
std::shared_ptr<ImagePixels> SurfaceOf(HDC hdc);

// A window's surface, made or resized to `size` (paint DCs), and forgotten
// when the window goes.
std::shared_ptr<ImagePixels> WindowSurface(HWND window, SIZE size);
void ForgetWindowSurface(HWND window);

// Colours between a COLORREF (0x00BBGGRR) and a surface pixel (0xAARRGGBB).
constexpr DWORD PixelOf(COLORREF color) {
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr COLORREF ColorOf(DWORD pixel) {
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}
// A colour on a monochrome surface: white for white, black for any other.
constexpr DWORD MonochromePixel(COLORREF color) {
  return (color & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : 0xFF000000u;
}

}  // namespace platform::user::internal
