// The GTK widgets that show the model's windows. GTK thread only.
//
// Each window of the model has one widget at the place and size the model
// gives it (top-level windows: a GtkWindow whose client area is a GtkFixed;
// panes: a GtkFixed; controls: the GTK widget of their kind). A snapshot of
// a thread's windows is shown by making, moving, updating and removing
// widgets until they match it; what the person does to a widget goes back to
// the model as messages (input_messages.h), never by changing the widget.
#pragma once

#include "gtk_headers.h"

#include <map>

#include "window_snapshot.h"

namespace platform::gtk {

class WidgetTree {
 public:
  static WidgetTree& Get();

  void Show(const ThreadSnapshot& snapshot);
  // The GtkWindow that shows a top-level window of the model, or null.
  GtkWindow* TopLevelOf(HWND window) const;
  // What is shown of a window, or null.
  const WindowSnapshot* Shown(HWND window) const;
  // The model's focus window of the thread that owns `top_level`.
  HWND FocusOf(HWND top_level) const;

 private:
  struct Entry {
    DWORD thread = 0;
    WidgetKind kind = WidgetKind::kHidden;
    GtkWidget* widget = nullptr;     // what is placed in the parent
    GtkWidget* container = nullptr;  // where the children go (top-level windows, panes, tab strips)
    GtkWidget* drawn = nullptr;      // a tab strip's own drawing, under its children
    GtkWidget* partner = nullptr;    // a radio button's unseen partner (a reference of ours)
    gulong change_handler = 0;       // a combo box's "changed", blocked while the model sets it
    WindowSnapshot shown;
  };

  Entry& Make(const WindowSnapshot& window);
  void Place(Entry& entry, const WindowSnapshot& window);
  void Update(Entry& entry, const WindowSnapshot& window);
  void Remove(HWND window);

  std::map<HWND, Entry> entries_;
  std::map<DWORD, HWND> focus_;  // by thread
};

}  // namespace platform::gtk
