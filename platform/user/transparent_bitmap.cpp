#include "platform/user/transparent_bitmap.h"

#include "platform/user/display_fonts.h"
#include "platform/user/drawing.h"
#include "platform/user/images.h"
#include "platform/user/resource.h"

namespace platform::user {

void DrawTransparentBitmap(HDC dc, HMODULE module, UINT bitmap_id, int x, int y, COLORREF transparent) {
  HBITMAP picture = LoadBitmapW(module, MAKEINTRESOURCEW(bitmap_id));
  if (picture == nullptr) return;
  BITMAP size{};
  GetObjectW(picture, sizeof size, &size);
  const int w = size.bmWidth, h = size.bmHeight;
  HDC source = CreateCompatibleDC(dc);
  HDC mask_dc = CreateCompatibleDC(dc);
  HGDIOBJ old_source = SelectObject(source, picture);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ old_mask = SelectObject(mask_dc, mask);
  // The mask: white where the picture has the transparent colour.
  SetBkColor(source, transparent);
  BitBlt(mask_dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
  // The target keeps itself where the mask is white and turns black elsewhere.
  const COLORREF old_text = SetTextColor(dc, 0x000000);
  const COLORREF old_back = SetBkColor(dc, 0xFFFFFF);
  BitBlt(dc, x, y, w, h, mask_dc, 0, 0, SRCAND);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_back);
  // The picture turns black where it is transparent, then is OR-ed in.
  SetBkColor(source, 0x000000);
  SetTextColor(source, 0xFFFFFF);
  BitBlt(source, 0, 0, w, h, mask_dc, 0, 0, SRCAND);
  BitBlt(dc, x, y, w, h, source, 0, 0, SRCPAINT);
  SelectObject(mask_dc, old_mask);
  SelectObject(source, old_source);
  DeleteObject(mask);
  DeleteObject(picture);
  DeleteDC(mask_dc);
  DeleteDC(source);
}

}  // namespace platform::user
