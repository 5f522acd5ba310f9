// Where a template's controls lie on the screen, for display tests (which
// link platform_gtk_font): rectangles in dialog units mapped to pixels with
// the base units of the dialog font as the display's view measures it ("MS
// Shell Dlg" 8, fontconfig's substitute for it, at 96 dpi), each edge on its
// own as MapDialogRect maps it.
#pragma once

#include <optional>

#include "dialog_font.h"

namespace platform::testing {

// A rectangle of a template, in dialog units.
struct DialogRect {
  int x, y, cx, cy;
};

struct BaseUnits {
  int x = 0;
  int y = 0;
  int Left(const DialogRect& r) const { return r.x * x / 4; }
  int Top(const DialogRect& r) const { return r.y * y / 8; }
  int Right(const DialogRect& r) const { return (r.x + r.cx) * x / 4; }
  int Bottom(const DialogRect& r) const { return (r.y + r.cy) * y / 8; }
  int CenterX(const DialogRect& r) const { return (Left(r) + Right(r)) / 2; }
  int CenterY(const DialogRect& r) const { return (Top(r) + Bottom(r)) / 2; }
};

// A property sheet's frame around its pages, in pixels: the margin and the
// tab control's border on either side of a page, the tab row above it, and
// the gap between the buttons along the bottom right.
inline constexpr int kSheetMargin = 7;
inline constexpr int kSheetPageLeft = kSheetMargin + 4;
inline constexpr int kSheetPageTop = kSheetMargin + 24;
inline constexpr int kSheetButtonGap = 6;

// The dialog font as the view measures it; zero units when pango measures
// nothing.
inline BaseUnits MeasureDialogFont() {
  const std::optional<SIZE> units = platform::gtk::MeasureDialogFont(u"MS Shell Dlg", 8);
  return units ? BaseUnits{units->cx, units->cy} : BaseUnits{};
}

}  // namespace platform::testing
