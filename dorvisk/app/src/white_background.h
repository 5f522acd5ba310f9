// The white background the program's small dialogs give themselves and their
// static texts (WM_CTLCOLORDLG, WM_CTLCOLORSTATIC): one brush a dialog, made
// at its first use and kept until the dialog object goes.
#pragma once

#include "platform/user/drawing.h"
#include "platform/user/images.h"

namespace dorvisk {

inline constexpr UINT WM_CTLCOLORDLG_MESSAGE = 0x0136;

class WhiteBackground {
 public:
  WhiteBackground() = default;
  ~WhiteBackground() {
    if (brush_) DeleteObject(brush_);
  }
  WhiteBackground(const WhiteBackground&) = delete;
  WhiteBackground& operator=(const WhiteBackground&) = delete;

  // The brush as a WM_CTLCOLOR* answer.
  LRESULT Answer() {
    if (!brush_) brush_ = CreateSolidBrush(0xFFFFFF);
    return reinterpret_cast<LRESULT>(brush_);
  }

 private:
  HBRUSH brush_ = nullptr;
};

}  // namespace dorvisk
