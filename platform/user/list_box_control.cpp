// The "ListBox" class: a single-selection list of lines with their data
// (control_messages.h).
#include "dialog_state.h"
#include "item_list.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

// The height of a line in pixels, of the 8-point dialog font; a click's y
// finds its line by it (the list's first line is at the top).
constexpr LONG kLineHeight = 13;

struct ListBoxState {
  ItemList lines;
  LRESULT horizontal_extent = 0;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// The user's selection: LBN_SELCHANGE with LBS_NOTIFY when it changed.
void UserSelect(HWND hwnd, ListBoxState& state, long index) {
  if (index < 0 || index >= static_cast<long>(state.lines.size())) return;
  bool changed = state.lines.selection() != index;
  state.lines.Select(static_cast<WPARAM>(index));
  if (changed && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, ListBoxState& state) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
      return state.lines.Add(reinterpret_cast<LPCWSTR>(lparam), (StyleOf(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return state.lines.Insert(wparam, reinterpret_cast<LPCWSTR>(lparam));
    case LB_DELETESTRING:
      return state.lines.Delete(wparam);
    case LB_RESETCONTENT:
      state.lines.Clear();
      return 0;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(state.lines.size());
    case LB_SETCURSEL:
      // -1 removes the selection and answers LB_ERR, as Win32 does.
      return state.lines.Select(wparam);
    case LB_GETCURSEL:
      return state.lines.selection();
    case LB_GETTEXTLEN:
      return state.lines.TextLength(wparam);
    case LB_GETTEXT:
      // The buffer is the caller's, sized by LB_GETTEXTLEN.
      return state.lines.CopyText(wparam, reinterpret_cast<LPWSTR>(lparam));
    case LB_SETITEMDATA:
      return state.lines.SetData(wparam, lparam);
    case LB_GETITEMDATA:
      return state.lines.Data(wparam);
    case LB_FINDSTRINGEXACT:
      return state.lines.Find(wparam, lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"", false);
    case LB_SETHORIZONTALEXTENT:
      state.horizontal_extent = static_cast<LRESULT>(wparam);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return state.horizontal_extent;
    case LB_GETITEMHEIGHT:
      return kLineHeight;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      UserSelect(hwnd, state, GET_Y_LPARAM(lparam) / kLineHeight);
      return 0;
    case WM_LBUTTONDBLCLK:
      UserSelect(hwnd, state, GET_Y_LPARAM(lparam) / kLineHeight);
      if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_UP) UserSelect(hwnd, state, state.lines.selection() < 0 ? 0 : state.lines.selection() - 1);
      if (wparam == VK_DOWN) UserSelect(hwnd, state, state.lines.selection() + 1);
      if (wparam == VK_HOME) UserSelect(hwnd, state, 0);
      if (wparam == VK_END) UserSelect(hwnd, state, static_cast<long>(state.lines.size()) - 1);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<ListBoxState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
