// Image lists (the common controls' ImageList_* calls): a row of equal-sized
// images that list views and headers draw by index.
//
// ImageList_AddMasked cuts a bitmap into images of the list's width from the
// left (a bitmap 32 pixels wide gives two images of 16) and makes every pixel
// of the mask colour transparent. The model keeps the pixels; a view asks for
// one image with DescribeImageListImage to draw it.
#pragma once

#include <optional>

#include "platform/base/types.h"
#include "platform/user/images.h"
#include "platform/user/drawing.h"
#include "platform/user/window_types.h"

struct IMAGELIST_HANDLE;
using HIMAGELIST = IMAGELIST_HANDLE*;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;

extern "C" {

// A new, empty list of images cx x cy pixels; cInitial and cGrow are room
// hints. NULL with ERROR_INVALID_PARAMETER for a size below 1 or a negative hint.
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
// Appends the images the bitmap holds (its width divided by the list's image
// width; rows below the list's height are left out, a shorter bitmap leaves
// the rest transparent); with ILC_MASK every pixel of crMask becomes
// transparent. The index of the first new image, -1 with
// ERROR_INVALID_HANDLE for a list or bitmap that is none, or for a bitmap
// narrower than one image.
int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// 0 for a list that is none.
int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
// FALSE with ERROR_INVALID_HANDLE for a list that is none.
BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);

}  // extern "C"

namespace platform::user {

// The pixels of one image (transparent pixels have alpha 0); nullopt for a
// list that is none or an index outside it.
std::optional<ImagePixels> DescribeImageListImage(HIMAGELIST himl, int index);

}  // namespace platform::user
