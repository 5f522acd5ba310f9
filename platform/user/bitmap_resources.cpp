// LoadBitmapW and the bitmap objects it makes: GetObjectW, DeleteObject and
// DescribeBitmap.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "dib_reader.h"
#include "platform/base/last_error.h"
#include "platform/user/images.h"
#include "platform/user/resource.h"
#include "resource_layouts.h"
#include "resource_registry.h"

using namespace platform::user::internal;
using platform::user::ImagePixels;

namespace {

// The bitmaps made here, by handle. Handles count up from a value no other
// handle kind of the layer uses and are never reused.
struct Bitmaps {
  std::mutex lock;
  std::unordered_map<UINT_PTR, std::shared_ptr<const ImagePixels>> objects;
  UINT_PTR next = 0x30010;
};

Bitmaps& TheBitmaps() {
  static Bitmaps* bitmaps = new Bitmaps;
  return *bitmaps;
}

std::shared_ptr<const ImagePixels> BitmapOf(HGDIOBJ handle) {
  Bitmaps& bitmaps = TheBitmaps();
  std::lock_guard guard(bitmaps.lock);
  auto found = bitmaps.objects.find(reinterpret_cast<UINT_PTR>(handle));
  return found == bitmaps.objects.end() ? nullptr : found->second;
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
  Bitmaps& bitmaps = TheBitmaps();
  std::lock_guard guard(bitmaps.lock);
  UINT_PTR handle = bitmaps.next;
  bitmaps.next += 2;
  bitmaps.objects.emplace(handle, std::make_shared<const ImagePixels>(std::move(*pixels)));
  return reinterpret_cast<HBITMAP>(handle);
}

extern "C" int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
  auto bitmap = BitmapOf(h);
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
  Bitmaps& bitmaps = TheBitmaps();
  std::lock_guard guard(bitmaps.lock);
  if (bitmaps.objects.erase(reinterpret_cast<UINT_PTR>(ho)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace platform::user {

std::optional<ImagePixels> DescribeBitmap(HBITMAP bitmap) {
  auto pixels = BitmapOf(bitmap);
  if (!pixels) return std::nullopt;
  return *pixels;
}

}  // namespace platform::user
