// A temporary engine bitmap over memory the driver owns (the old page
// buffer in DrvResetPDEV, the path hooks' masks), and rectangle clipping.
#pragma once

#include "platform/gdi/winddi.h"

namespace harlune {

// A bitmap made with EngCreateBitmap (rows rounded up to 4 bytes, top-down)
// over `bits`, associated with the engine device and locked. Empty when any
// step fails; the destructor unlocks and deletes what was made.
class TempEngineBitmap {
 public:
  TempEngineBitmap(SIZEL size, ULONG format, HDEV device, void* bits);
  ~TempEngineBitmap();
  TempEngineBitmap(const TempEngineBitmap&) = delete;
  TempEngineBitmap& operator=(const TempEngineBitmap&) = delete;

  SURFOBJ* surface() const { return surface_; }
  HBITMAP handle() const { return bitmap_; }

 private:
  HBITMAP bitmap_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// IntersectRect clips `rect` to `bounds` in place; TRUE when the result is
// not empty.
BOOL IntersectRect(RECTL& rect, const RECTL& bounds);

}  // namespace harlune
