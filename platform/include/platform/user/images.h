// Bitmaps and icons from a module's resources, and the two graphics-object
// calls that serve them.
//
// LoadBitmapW makes a device-dependent bitmap of the display's format (32
// bits a pixel) from an RT_BITMAP resource; LoadIconW the icon of the
// standard size (SM_CXICON x SM_CYICON) from an RT_GROUP_ICON directory and
// its RT_ICON images. The model keeps their pixels; a view asks for them with
// DescribeBitmap and DescribeIcon to draw them. Standard bitmaps and icons
// (hInstance NULL) are the view's to draw and are not made here.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
NORVANE_RECORD_SIZE(BITMAP, 32);
NORVANE_RECORD_OFFSET(BITMAP, bmPlanes, 16);
NORVANE_RECORD_OFFSET(BITMAP, bmBits, 24);

extern "C" {

// LoadBitmapW: a new bitmap of the resource's size; the caller deletes it
// with DeleteObject. NULL with FindResourceW's error, or ERROR_INVALID_DATA
// for a resource that is no DIB of 1, 4, 8, 24 or 32 bits a pixel without
// compression.
HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);

// LoadIconW: the module's icon, one handle for every load of the same icon
// (shared, so DestroyIcon leaves it alone). The image chosen from the
// directory is the one of the standard size with the most colours, else the
// first. NULL with FindResourceW's error, or ERROR_INVALID_DATA for a
// directory or image that cannot be read.
HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// DestroyIcon: TRUE for a loaded icon (which stays), FALSE with
// ERROR_INVALID_HANDLE for another handle.
BOOL WINAPI DestroyIcon(HICON hIcon);

// GetObjectW for a bitmap: with pv null, the size of BITMAP; else fills a
// BITMAP (bmType 0, bmPlanes 1, bmBitsPixel 32, bmBits NULL as for every
// device-dependent bitmap; bmBitsPixel 1 for a monochrome one, drawing.h)
// and returns its size. 0 with ERROR_INVALID_HANDLE
// for a handle that is no bitmap of these, ERROR_INSUFFICIENT_BUFFER for a
// buffer smaller than BITMAP.
int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv);
// DeleteObject frees a bitmap, a pen or a brush (drawing.h; stock objects
// stay); FALSE with ERROR_INVALID_HANDLE for another handle.
BOOL WINAPI DeleteObject(HGDIOBJ ho);

}  // extern "C"

namespace platform::user {

// Pixels for a view: rows from the top, each pixel 0xAARRGGBB. A bitmap's
// pixels are opaque (alpha 255); an icon's alpha comes from its image's own
// alpha channel when it has one, else from its mask (0 where the mask is set).
struct ImagePixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> argb;
  // A monochrome bitmap (drawing.h): its pixels are black or white only.
  bool monochrome = false;
};

std::optional<ImagePixels> DescribeBitmap(HBITMAP bitmap);
std::optional<ImagePixels> DescribeIcon(HICON icon);

}  // namespace platform::user
