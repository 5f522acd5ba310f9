// The GTK view of the window model (platform/user/window_view.h).
//
// The view shows a thread's windows when that thread falls idle, and at once
// when one of its top-level windows is shown, hidden or destroyed (a dialog
// that ends is gone from the screen before its thread goes on to other
// work): it reads the thread's windows on that thread (window_snapshot.h)
// and hands what changed to the GTK thread (widget_tree.h). Dialog fonts are
// measured with pango, so dialog units are those of the font the person sees.
#pragma once

#include <map>
#include <mutex>
#include <set>

#include "platform/user/window_view.h"
#include "window_snapshot.h"

namespace platform::gtk {

class GtkWindowView final : public user::WindowView {
 public:
  explicit GtkWindowView(user::Display display) : display_(display) {}

  void WindowCreated(HWND) override {}
  void WindowChanged(HWND window, unsigned changes) override;
  void WindowDestroyed(HWND window) override;
  user::Display GetDisplay() override { return display_; }
  void QueueIdle() override { ShowCallingThread(); }
  std::optional<SIZE> DialogBaseUnits(std::u16string_view face, WORD point_size) override;

  // Shows the calling thread's windows now, when they changed.
  static void ShowCallingThread();

 private:
  const user::Display display_;
};

}  // namespace platform::gtk
