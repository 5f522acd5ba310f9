// What the GTK view shows of a thread's windows, read from the model.
//
// The model is the truth; the view reads it on the windows' own thread when
// that thread falls idle (WindowView::QueueIdle), into plain values that the
// GTK thread then shows. Reading never waits for the GTK thread, and the GTK
// thread never reads the model, so neither can wait for the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::gtk {

// How a window is drawn.
enum class WidgetKind {
  kTopLevel,    // a top-level window (a dialog, an owner window)
  kPane,        // a child that holds children (a property page, a child dialog)
  kPushButton,
  kCheckBox,
  kRadioButton,
  kGroupBox,
  kLabel,
  kPicture,     // an owner-drawn static, or one showing a bitmap: its pixels
  kEdit,
  kListBox,
  kComboBox,
  kTabStrip,
  kListView,
  kProgressBar,
  kHidden,      // tooltips and classes no widget stands for
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<DWORD> argb;
  bool operator==(const Picture&) const = default;
};

// A rectangle in pixels.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Box&) const = default;
};

struct WindowSnapshot {
  HWND hwnd = nullptr;
  HWND parent = nullptr;  // null for a top-level window
  HWND owner = nullptr;   // a top-level window's owner
  WidgetKind kind = WidgetKind::kHidden;
  DWORD style = 0;
  std::string text;  // UTF-8
  // Children: the place in the parent's client area. Top-level windows: the
  // client area's origin on the screen and its size.
  Box place;
  bool visible = false;
  bool enabled = false;
  bool is_default = false;  // the dialog's default push button
  int checked = 0;          // BST_*
  // Edits: the password character (0: none) and the selection.
  char16_t password = 0;
  int selection_start = 0;
  int selection_end = 0;
  // List boxes, combo boxes and tab strips: the lines and the selection.
  std::vector<std::string> lines;
  int selected = -1;
  int line_height = 0;
  // List views: the column widths, the rows (their cells) and which rows
  // are selected.
  std::vector<int> column_widths;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> row_selected;
  // Progress bars.
  int low = 0;
  int high = 100;
  int position = 0;
  Picture picture;

  bool operator==(const WindowSnapshot&) const = default;
};

struct ThreadSnapshot {
  DWORD thread = 0;
  HWND focus = nullptr;
  // Parents before their children.
  std::vector<WindowSnapshot> windows;
  bool operator==(const ThreadSnapshot&) const = default;
};

// Reads every window of the calling thread. Runs on that thread.
ThreadSnapshot ReadThreadWindows();

}  // namespace platform::gtk
