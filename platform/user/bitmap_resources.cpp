// LoadBitmapW and the bitmap objects it makes: GetObjectW, DeleteObject and
// DescribeBitmap.
#include "dib_reader.h"
#include "image_objects.h"
#include "platform/base/last_error.h"
#include "platform/user/images.h"
#include "platform/user/resource.h"
#include "resource_layouts.h"
#include "resource_registry.h"

using namespace platform::user::internal;
using platform::user::ImagePixels;

namespace {

ImageObjects& TheBitmaps() {
  static ImageObjects* bitmaps = new ImageObjects(0x30010);
  return *bitmaps;
}

}  // namespace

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
  description.bmWidthBytes = bitmap->width * 4;
  description.bmPlanes = 1;
  description.bmBitsPixel = 32;
  *static_cast<BITMAP*>(pv) = description;
  return sizeof(BITMAP);
}

extern "C" BOOL WINAPI DeleteObject(HGDIOBJ ho) {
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
