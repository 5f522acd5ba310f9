// Drawing a bitmap resource with one colour left out, as the driver's
// pictures are drawn: the pixels of the transparent colour keep what the
// target shows.
#pragma once

#include "platform/base/types.h"
#include "platform/user/drawing.h"

namespace platform::user {

// The colour the pictures use for "nothing here" (COLORREF 0x808000).
inline constexpr COLORREF kPictureTransparentColor = 0x808000;

// Draws bitmap `bitmap_id` of `module` at (x, y) of `dc`, leaving
// `transparent` out through a monochrome mask; nothing when the bitmap does
// not load.
void DrawTransparentBitmap(HDC dc, HMODULE module, UINT bitmap_id, int x, int y,
                           COLORREF transparent = kPictureTransparentColor);

}  // namespace platform::user
