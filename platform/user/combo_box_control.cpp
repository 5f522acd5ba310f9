// The "ComboBox" class: lines with one selected, and the text shown or
// typed (control_messages.h).
#include <algorithm>
#include <string>

#include "dialog_state.h"
#include "item_list.h"
#include "platform/user/control_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

struct ComboState {
  ItemList lines;
  std::size_t limit = 0;  // 0: none
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool IsDropDownList(HWND hwnd) { return (StyleOf(hwnd) & 0x3) == CBS_DROPDOWNLIST; }

// The shown text follows the selection (for every style, as Win32 does).
void ShowSelection(HWND hwnd, const ComboState& state) {
  const long selection = state.lines.selection();
  const std::u16string text = selection >= 0 ? state.lines.at(static_cast<std::size_t>(selection)).text : u"";
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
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

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, ComboState& state) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (IsDropDownList(hwnd) ? 0 : DLGC_HASSETSEL);
    case CB_ADDSTRING:
      return state.lines.Add(reinterpret_cast<LPCWSTR>(lparam), (StyleOf(hwnd) & CBS_SORT) != 0);
    case CB_INSERTSTRING:
      return state.lines.Insert(wparam, reinterpret_cast<LPCWSTR>(lparam));
    case CB_DELETESTRING: {
      const long selection = state.lines.selection();
      const LRESULT left = state.lines.Delete(wparam);
      if (left != CB_ERR && selection == static_cast<long>(wparam)) ShowSelection(hwnd, state);
      return left;
    }
    case CB_RESETCONTENT:
      state.lines.Clear();
      ShowSelection(hwnd, state);
      return 0;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(state.lines.size());
    case CB_SETCURSEL: {
      const long selection = state.lines.Select(wparam);
      ShowSelection(hwnd, state);
      return selection;
    }
    case CB_GETCURSEL:
      return state.lines.selection();
    case CB_SELECTSTRING: {
      const LRESULT found = state.lines.Find(wparam, lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"", true);
      if (found == CB_ERR) return CB_ERR;
      state.lines.Select(static_cast<WPARAM>(found));
      ShowSelection(hwnd, state);
      return found;
    }
    case CB_FINDSTRINGEXACT:
      return state.lines.Find(wparam, lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"", false);
    case CB_GETLBTEXTLEN:
      return state.lines.TextLength(wparam);
    case CB_GETLBTEXT:
      // The buffer is the caller's, sized by CB_GETLBTEXTLEN.
      return state.lines.CopyText(wparam, reinterpret_cast<LPWSTR>(lparam));
    case CB_SETITEMDATA:
      return state.lines.SetData(wparam, lparam);
    case CB_GETITEMDATA:
      return state.lines.Data(wparam);
    case CB_LIMITTEXT:
      state.limit = wparam;
      return TRUE;
    case WM_CHAR:
      Type(hwnd, state, static_cast<WCHAR>(wparam));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN: {
      // The arrows choose the next or previous line, as the user's choice.
      const long selection = state.lines.selection();
      long next = selection;
      if (wparam == VK_DOWN) next = std::min<long>(next + 1, static_cast<long>(state.lines.size()) - 1);
      if (wparam == VK_UP) next = std::max<long>(next - 1, 0);
      if (next >= 0 && next != selection && next < static_cast<long>(state.lines.size())) {
        state.lines.Select(static_cast<WPARAM>(next));
        ShowSelection(hwnd, state);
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

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<ComboState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
