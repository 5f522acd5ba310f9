// The "ListBox" class: a single-selection list of lines with their data
// (control_messages.h).
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

// The height of a line in pixels, of the 8-point dialog font; a click's y
// finds its line by it (the list's first line is at the top).
constexpr LONG kLineHeight = 13;

struct Line {
  std::u16string text;
  LPARAM data = 0;
};

struct ListBoxState {
  std::vector<Line> lines;
  long selection = -1;
  LRESULT horizontal_extent = 0;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool InRange(const ListBoxState& state, WPARAM index) { return index < state.lines.size(); }

// Case-insensitive order for LBS_SORT and LB_FINDSTRINGEXACT (ASCII letters
// fold; other characters compare by value).
int Compare(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

LRESULT Insert(ListBoxState& state, std::size_t at, LPCWSTR text) {
  state.lines.insert(state.lines.begin() + static_cast<long>(at), Line{text ? text : u"", 0});
  if (state.selection >= static_cast<long>(at)) ++state.selection;
  return static_cast<LRESULT>(at);
}

// The user's selection: LBN_SELCHANGE with LBS_NOTIFY when it changed.
void UserSelect(HWND hwnd, ListBoxState& state, long index) {
  if (index < 0 || index >= static_cast<long>(state.lines.size())) return;
  bool changed = state.selection != index;
  state.selection = index;
  if (changed && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ListBoxState* state = ControlState<ListBoxState>(hwnd);
  if (!state && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ListBoxState));
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_NCDESTROY:
      delete state;
      SetWindowLongPtrW(hwnd, 0, 0);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
      auto text = reinterpret_cast<LPCWSTR>(lparam);
      std::size_t at = state->lines.size();
      if (StyleOf(hwnd) & LBS_SORT) {
        std::u16string_view wanted(text ? text : u"");
        at = 0;
        while (at < state->lines.size() && Compare(state->lines[at].text, wanted) <= 0) ++at;
      }
      return Insert(*state, at, text);
    }
    case LB_INSERTSTRING: {
      auto at = static_cast<INT_PTR>(wparam);
      if (at == -1) at = static_cast<INT_PTR>(state->lines.size());
      if (at < 0 || at > static_cast<INT_PTR>(state->lines.size())) return LB_ERR;
      return Insert(*state, static_cast<std::size_t>(at), reinterpret_cast<LPCWSTR>(lparam));
    }
    case LB_DELETESTRING:
      if (!InRange(*state, wparam)) return LB_ERR;
      state->lines.erase(state->lines.begin() + static_cast<long>(wparam));
      if (state->selection == static_cast<long>(wparam)) state->selection = -1;
      else if (state->selection > static_cast<long>(wparam)) --state->selection;
      return static_cast<LRESULT>(state->lines.size());
    case LB_RESETCONTENT:
      state->lines.clear();
      state->selection = -1;
      return 0;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(state->lines.size());
    case LB_SETCURSEL:
      // -1 removes the selection and answers LB_ERR, as Win32 does.
      if (!InRange(*state, wparam)) {
        state->selection = -1;
        return LB_ERR;
      }
      state->selection = static_cast<long>(wparam);
      return state->selection;
    case LB_GETCURSEL:
      return state->selection;
    case LB_GETTEXTLEN:
      return InRange(*state, wparam) ? static_cast<LRESULT>(state->lines[wparam].text.size()) : LB_ERR;
    case LB_GETTEXT: {
      // The buffer is the caller's, sized by LB_GETTEXTLEN.
      if (!InRange(*state, wparam) || !lparam) return LB_ERR;
      const std::u16string& text = state->lines[wparam].text;
      std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(lparam));
      reinterpret_cast<LPWSTR>(lparam)[text.size()] = 0;
      return static_cast<LRESULT>(text.size());
    }
    case LB_SETITEMDATA:
      if (!InRange(*state, wparam)) return LB_ERR;
      state->lines[wparam].data = lparam;
      return TRUE;
    case LB_GETITEMDATA:
      return InRange(*state, wparam) ? state->lines[wparam].data : LB_ERR;
    case LB_FINDSTRINGEXACT: {
      std::u16string_view wanted(lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"");
      std::size_t count = state->lines.size();
      auto start = static_cast<INT_PTR>(wparam);
      std::size_t first = (start < 0 || static_cast<std::size_t>(start) >= count) ? 0 : static_cast<std::size_t>(start) + 1;
      for (std::size_t step = 0; step < count; ++step) {
        std::size_t index = (first + step) % count;
        if (Compare(state->lines[index].text, wanted) == 0) return static_cast<LRESULT>(index);
      }
      return LB_ERR;
    }
    case LB_SETHORIZONTALEXTENT:
      state->horizontal_extent = static_cast<LRESULT>(wparam);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return state->horizontal_extent;
    case LB_GETITEMHEIGHT:
      return kLineHeight;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      UserSelect(hwnd, *state, GET_Y_LPARAM(lparam) / kLineHeight);
      return 0;
    case WM_LBUTTONDBLCLK:
      UserSelect(hwnd, *state, GET_Y_LPARAM(lparam) / kLineHeight);
      if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_UP) UserSelect(hwnd, *state, state->selection < 0 ? 0 : state->selection - 1);
      if (wparam == VK_DOWN) UserSelect(hwnd, *state, state->selection + 1);
      if (wparam == VK_HOME) UserSelect(hwnd, *state, 0);
      if (wparam == VK_END) UserSelect(hwnd, *state, static_cast<long>(state->lines.size()) - 1);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace platform::user::internal
