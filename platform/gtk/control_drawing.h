// The controls the view draws itself, at the model's own geometry, so that
// a click lands on the line, row or tab the model finds at that point: list
// boxes (lines of LB_GETITEMHEIGHT), list views in report view (an 18-pixel
// header, rows of 17), tab strips (tabs of equal width) and pictures (the
// pixels an owner-drawn static painted, or its bitmap or icon).
#pragma once

#include "gtk_headers.h"

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::gtk {

// A drawing area that draws what WidgetTree shows of `control`.
GtkWidget* MakeDrawnControl(HWND control);

}  // namespace platform::gtk
