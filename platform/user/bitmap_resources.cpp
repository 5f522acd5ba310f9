// LoadBitmapW and the bitmap objects it makes: GetObjectW, DeleteObject and
// DescribeBitmap.
#include "device_context.h"
#include "dib_reader.h"
#include "image_objects.h"
#include "platform/base/last_error.h"
#include "platform/user/images.h"
#include "platform/user/resource.h"
#include "resource_layouts.h"
#include "resource_registry.h"

using namespace platform::user::internal;
using platform::user::ImagePixels;

namespace platform::user::internal {

ImageObjects& TheBitmaps() {
  static ImageObjects* bitmaps = new ImageObjects(0x30010);
  return *bitmaps;
}

HBITMAP StockBitmap() {
  static HBITMAP stock = reinterpret_cast<HBITMAP>(TheBitmaps().Add(ImagePixels{1, 1, {0xFF000000u}, true}));
  return stock;
}

}  // namespace platform::user::internal

extern "C" HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  if (!hInstance) {
    // The standard bitmaps are the view's.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto found = FindModuleResource(hInstance, lpBitmapName, MAKEINTRESOURCEW(kRtBitmap));
  if (!found.entry) {
    SetLastError(found.error);
    return nullptr;
  }
  std::optional<ImagePixels> pixels = ReadPackedDib({found.entry->data, found.entry->size}, false);
  if (!pixels) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return reinterpret_cast<HBITMAP>(TheBitmaps().Add(std::move(*pixels)));
}

extern "C" int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
  auto bitmap = TheBitmaps().Find(h);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!pv) return sizeof(BITMAP);
  if (c < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  BITMAP description{};
  description.bmWidth = bitmap->width;
  description.bmHeight = bitmap->height;
  // A monochrome row is whole 16-bit words, as Win32 keeps it.
  description.bmWidthBytes = bitmap->monochrome ? (bitmap->width + 15) / 16 * 2 : bitmap->width * 4;
  description.bmPlanes = 1;
  description.bmBitsPixel = bitmap->monochrome ? 1 : 32;
  *static_cast<BITMAP*>(pv) = description;
  return sizeof(BITMAP);
}

extern "C" BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  if (ho == StockBitmap() || DeleteDrawingObject(ho)) return TRUE;
  if (!TheBitmaps().Erase(ho)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace platform::user {

std::optional<ImagePixels> DescribeBitmap(HBITMAP bitmap) {
  auto pixels = TheBitmaps().Find(bitmap);
  if (!pixels) return std::nullopt;
  return *pixels;
}

}  // namespace platform::user
