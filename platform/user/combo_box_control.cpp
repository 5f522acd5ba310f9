// The "ComboBox" class: lines with one selected, and the text shown or
// typed (control_messages.h).
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

struct Line {
  std::u16string text;
  LPARAM data = 0;
};

struct ComboState {
  std::vector<Line> lines;
  long selection = -1;
  std::size_t limit = 0;  // 0: none
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool IsDropDownList(HWND hwnd) { return (StyleOf(hwnd) & 0x3) == CBS_DROPDOWNLIST; }

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

int Compare(std::u16string_view a, std::u16string_view b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && Compare(text.substr(0, prefix.size()), prefix) == 0;
}

// The shown text follows the selection (for every style, as Win32 does).
void ShowSelection(HWND hwnd, const ComboState& state) {
  const std::u16string text = state.selection >= 0 ? state.lines[static_cast<std::size_t>(state.selection)].text : u"";
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT Insert(ComboState& state, std::size_t at, LPCWSTR text) {
  state.lines.insert(state.lines.begin() + static_cast<long>(at), Line{text ? text : u"", 0});
  if (state.selection >= static_cast<long>(at)) ++state.selection;
  return static_cast<LRESULT>(at);
}

// Where a search that starts after `start` (-1: at the top) finds a line.
template <typename Match>
LRESULT Find(const ComboState& state, WPARAM start, Match match) {
  const std::size_t count = state.lines.size();
  const auto after = static_cast<INT_PTR>(start);
  const std::size_t first = (after < 0 || static_cast<std::size_t>(after) >= count) ? 0 : static_cast<std::size_t>(after) + 1;
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t index = (first + step) % count;
    if (match(state.lines[index].text)) return static_cast<LRESULT>(index);
  }
  return CB_ERR;
}

void Type(HWND hwnd, ComboState& state, WCHAR typed) {
  if (IsDropDownList(hwnd)) return;
  int length = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  if (typed == u'\b') {
    if (text.empty()) return;
    text.pop_back();
  } else {
    if (typed < 0x20) return;
    if (state.limit && text.size() >= state.limit) return;
    text.push_back(typed);
  }
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  NotifyParent(hwnd, CBN_EDITUPDATE);
  NotifyParent(hwnd, CBN_EDITCHANGE);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ComboState* state = ControlState<ComboState>(hwnd);
  if (!state && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ComboState));
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_NCDESTROY:
      delete state;
      SetWindowLongPtrW(hwnd, 0, 0);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (IsDropDownList(hwnd) ? 0 : DLGC_HASSETSEL);
    case CB_ADDSTRING: {
      auto text = reinterpret_cast<LPCWSTR>(lparam);
      std::size_t at = state->lines.size();
      if (StyleOf(hwnd) & CBS_SORT) {
        std::u16string_view wanted(text ? text : u"");
        at = 0;
        while (at < state->lines.size() && Compare(state->lines[at].text, wanted) <= 0) ++at;
      }
      return Insert(*state, at, text);
    }
    case CB_INSERTSTRING: {
      auto at = static_cast<INT_PTR>(wparam);
      if (at == -1) at = static_cast<INT_PTR>(state->lines.size());
      if (at < 0 || at > static_cast<INT_PTR>(state->lines.size())) return CB_ERR;
      return Insert(*state, static_cast<std::size_t>(at), reinterpret_cast<LPCWSTR>(lparam));
    }
    case CB_DELETESTRING:
      if (wparam >= state->lines.size()) return CB_ERR;
      state->lines.erase(state->lines.begin() + static_cast<long>(wparam));
      if (state->selection == static_cast<long>(wparam)) {
        state->selection = -1;
        ShowSelection(hwnd, *state);
      } else if (state->selection > static_cast<long>(wparam)) {
        --state->selection;
      }
      return static_cast<LRESULT>(state->lines.size());
    case CB_RESETCONTENT:
      state->lines.clear();
      state->selection = -1;
      ShowSelection(hwnd, *state);
      return 0;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(state->lines.size());
    case CB_SETCURSEL:
      state->selection = wparam < state->lines.size() ? static_cast<long>(wparam) : -1;
      ShowSelection(hwnd, *state);
      return state->selection < 0 ? CB_ERR : state->selection;
    case CB_GETCURSEL:
      return state->selection;
    case CB_SELECTSTRING: {
      std::u16string_view prefix(lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"");
      LRESULT found = Find(*state, wparam, [&](const std::u16string& line) { return StartsWith(line, prefix); });
      if (found == CB_ERR) return CB_ERR;
      state->selection = static_cast<long>(found);
      ShowSelection(hwnd, *state);
      return found;
    }
    case CB_FINDSTRINGEXACT: {
      std::u16string_view wanted(lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"");
      return Find(*state, wparam, [&](const std::u16string& line) { return Compare(line, wanted) == 0; });
    }
    case CB_GETLBTEXTLEN:
      return wparam < state->lines.size() ? static_cast<LRESULT>(state->lines[wparam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      // The buffer is the caller's, sized by CB_GETLBTEXTLEN.
      if (wparam >= state->lines.size() || !lparam) return CB_ERR;
      const std::u16string& text = state->lines[wparam].text;
      std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(lparam));
      reinterpret_cast<LPWSTR>(lparam)[text.size()] = 0;
      return static_cast<LRESULT>(text.size());
    }
    case CB_SETITEMDATA:
      if (wparam >= state->lines.size()) return CB_ERR;
      state->lines[wparam].data = lparam;
      return TRUE;
    case CB_GETITEMDATA:
      return wparam < state->lines.size() ? state->lines[wparam].data : CB_ERR;
    case CB_LIMITTEXT:
      state->limit = wparam;
      return TRUE;
    case WM_CHAR:
      Type(hwnd, *state, static_cast<WCHAR>(wparam));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN: {
      // The arrows choose the next or previous line, as the user's choice.
      long next = state->selection;
      if (wparam == VK_DOWN) next = std::min<long>(next + 1, static_cast<long>(state->lines.size()) - 1);
      if (wparam == VK_UP) next = std::max<long>(next - 1, 0);
      if (next >= 0 && next != state->selection && next < static_cast<long>(state->lines.size())) {
        state->selection = next;
        ShowSelection(hwnd, *state);
        NotifyParent(hwnd, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_SETFOCUS:
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace platform::user::internal
