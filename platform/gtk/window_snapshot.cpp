// Reading a thread's windows for the GTK view (window_snapshot.h).
#include "window_snapshot.h"

#include <string_view>

#include "platform/base/unicode.h"
#include "platform/kernel/thread.h"
#include "platform/user/control_messages.h"
#include "platform/user/control_styles.h"
#include "platform/user/dialog.h"
#include "platform/user/drawing.h"
#include "platform/user/message_queue.h"
#include "platform/user/images.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_styles.h"
#include "platform/user/tooltips.h"

namespace platform::gtk {
namespace {

// A list view has no more columns than this; the column widths end at the
// first column that has none.
constexpr int kMostColumns = 64;

std::u16string ClassOf(HWND window) {
  WCHAR name[64] = {};
  const int length = GetClassNameW(window, name, 64);
  return std::u16string(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, u'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return Utf16ToUtf8(text);
}

LRESULT Ask(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageW(window, message, wparam, lparam);
}

WidgetKind ButtonKind(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return WidgetKind::kCheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return WidgetKind::kRadioButton;
    case BS_GROUPBOX:
      return WidgetKind::kGroupBox;
    default:
      return WidgetKind::kPushButton;
  }
}

WidgetKind StaticKind(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_OWNERDRAW:
    case SS_BITMAP:
    case SS_ICON:
      return WidgetKind::kPicture;
    default:
      return WidgetKind::kLabel;
  }
}

WidgetKind KindOf(HWND window, DWORD style) {
  const std::u16string name = ClassOf(window);
  // A tooltip is a pop-up of its own on Win32; the view has no tooltips.
  if (name == TOOLTIPS_CLASSW) return WidgetKind::kHidden;
  if (!(style & WS_CHILD)) return WidgetKind::kTopLevel;
  if (name == WC_BUTTONW) return ButtonKind(style);
  if (name == WC_STATICW) return StaticKind(style);
  if (name == WC_EDITW) return WidgetKind::kEdit;
  if (name == WC_LISTBOXW) return WidgetKind::kListBox;
  if (name == WC_COMBOBOXW) return WidgetKind::kComboBox;
  if (name == WC_TABCONTROLW) return WidgetKind::kTabStrip;
  if (name == WC_LISTVIEWW) return WidgetKind::kListView;
  if (name == PROGRESS_CLASSW) return WidgetKind::kProgressBar;
  return WidgetKind::kPane;
}

void ReadPlace(WindowSnapshot& shot) {
  RECT client{};
  GetClientRect(shot.hwnd, &client);
  if (shot.parent) {
    RECT frame{};
    GetWindowRect(shot.hwnd, &frame);
    POINT corner{frame.left, frame.top};
    ScreenToClient(shot.parent, &corner);
    shot.place = Box{corner.x, corner.y, corner.x + (frame.right - frame.left), corner.y + (frame.bottom - frame.top)};
    return;
  }
  POINT origin{0, 0};
  ClientToScreen(shot.hwnd, &origin);
  shot.place = Box{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

void ReadLines(WindowSnapshot& shot, UINT count_message, UINT length_message, UINT text_message, UINT selection_message) {
  const LRESULT count = Ask(shot.hwnd, count_message);
  for (LRESULT line = 0; line < count; ++line) {
    const LRESULT length = Ask(shot.hwnd, length_message, static_cast<WPARAM>(line));
    std::u16string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, u'\0');
    Ask(shot.hwnd, text_message, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::u16string_view(text.c_str()).size());
    shot.lines.push_back(Utf16ToUtf8(text));
  }
  shot.selected = static_cast<int>(Ask(shot.hwnd, selection_message));
}

void ReadTabs(WindowSnapshot& shot) {
  const LRESULT count = Ask(shot.hwnd, TCM_GETITEMCOUNT);
  for (LRESULT tab = 0; tab < count; ++tab) {
    WCHAR text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    Ask(shot.hwnd, TCM_GETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    shot.lines.push_back(Utf16ToUtf8(text));
  }
  shot.selected = static_cast<int>(Ask(shot.hwnd, TCM_GETCURSEL));
}

void ReadListView(WindowSnapshot& shot) {
  for (int column = 0; column < kMostColumns; ++column) {
    const LRESULT width = Ask(shot.hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column));
    if (width <= 0) break;
    shot.column_widths.push_back(static_cast<int>(width));
  }
  const LRESULT count = Ask(shot.hwnd, LVM_GETITEMCOUNT);
  for (LRESULT row = 0; row < count; ++row) {
    std::vector<std::string> cells;
    for (std::size_t column = 0; column < shot.column_widths.size(); ++column) {
      WCHAR text[256] = {};
      LVITEMW item{};
      item.iSubItem = static_cast<int>(column);
      item.pszText = text;
      item.cchTextMax = 256;
      Ask(shot.hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      cells.push_back(Utf16ToUtf8(text));
    }
    shot.rows.push_back(std::move(cells));
    shot.row_selected.push_back((Ask(shot.hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                                 LVIS_SELECTED) != 0);
  }
}

// An owner-drawn static shows what its last painting drew; one that never
// painted is asked to, and is read at the next idle turn.
void ReadPicture(WindowSnapshot& shot) {
  std::optional<user::ImagePixels> pixels;
  if ((shot.style & SS_TYPEMASK) == SS_OWNERDRAW) {
    pixels = user::DescribeWindowImage(shot.hwnd);
    if (!pixels) InvalidateRect(shot.hwnd, nullptr, FALSE);
  } else if ((shot.style & SS_TYPEMASK) == SS_BITMAP) {
    pixels = user::DescribeBitmap(reinterpret_cast<HBITMAP>(Ask(shot.hwnd, STM_GETIMAGE, IMAGE_BITMAP)));
  } else {
    pixels = user::DescribeIcon(reinterpret_cast<HICON>(Ask(shot.hwnd, STM_GETICON)));
  }
  if (!pixels) return;
  shot.picture = Picture{pixels->width, pixels->height, std::move(pixels->argb)};
}

void ReadControl(WindowSnapshot& shot) {
  switch (shot.kind) {
    case WidgetKind::kCheckBox:
    case WidgetKind::kRadioButton:
      shot.checked = static_cast<int>(Ask(shot.hwnd, BM_GETCHECK));
      break;
    case WidgetKind::kPushButton:
      shot.is_default = (shot.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      break;
    case WidgetKind::kEdit: {
      shot.password = static_cast<char16_t>(Ask(shot.hwnd, EM_GETPASSWORDCHAR));
      DWORD start = 0, end = 0;
      Ask(shot.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      shot.selection_start = static_cast<int>(start);
      shot.selection_end = static_cast<int>(end);
      break;
    }
    case WidgetKind::kListBox:
      ReadLines(shot, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETCURSEL);
      shot.line_height = static_cast<int>(Ask(shot.hwnd, LB_GETITEMHEIGHT));
      break;
    case WidgetKind::kComboBox:
      ReadLines(shot, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETCURSEL);
      break;
    case WidgetKind::kTabStrip:
      ReadTabs(shot);
      break;
    case WidgetKind::kListView:
      ReadListView(shot);
      break;
    case WidgetKind::kProgressBar: {
      shot.low = static_cast<int>(Ask(shot.hwnd, PBM_GETRANGE, TRUE));
      shot.high = static_cast<int>(Ask(shot.hwnd, PBM_GETRANGE, FALSE));
      shot.position = static_cast<int>(Ask(shot.hwnd, PBM_GETPOS));
      break;
    }
    case WidgetKind::kPicture:
      ReadPicture(shot);
      break;
    default:
      break;
  }
}

WindowSnapshot ReadWindow(HWND window) {
  WindowSnapshot shot;
  shot.hwnd = window;
  shot.style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  shot.kind = KindOf(window, shot.style);
  if (shot.style & WS_CHILD) {
    shot.parent = GetParent(window);
  } else {
    shot.owner = GetWindow(window, GW_OWNER);
  }
  shot.text = TextOf(window);
  shot.visible = IsWindowVisible(window) != FALSE;
  shot.enabled = IsWindowEnabled(window) != FALSE;
  ReadPlace(shot);
  ReadControl(shot);
  return shot;
}

BOOL CALLBACK AddChild(HWND child, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(child);
  return TRUE;
}

BOOL CALLBACK AddTopLevel(HWND window, LPARAM windows) {
  auto* list = reinterpret_cast<std::vector<HWND>*>(windows);
  list->push_back(window);
  EnumChildWindows(window, AddChild, windows);
  return TRUE;
}

}  // namespace

ThreadSnapshot ReadThreadWindows() {
  ThreadSnapshot snapshot;
  snapshot.thread = GetCurrentThreadId();
  std::vector<HWND> windows;
  EnumThreadWindows(snapshot.thread, AddTopLevel, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) snapshot.windows.push_back(ReadWindow(window));
  snapshot.focus = GetFocus();
  return snapshot;
}

}  // namespace platform::gtk
