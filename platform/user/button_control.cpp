// The "Button" class: push buttons, check boxes, radio buttons, group
// boxes (control_messages.h).
#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  HANDLE image = nullptr;
};

DWORD TypeOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

// An auto radio button checks itself and unchecks the other auto radio
// buttons of its group.
void CheckInGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
       other = GetNextDlgGroupItem(parent, other, FALSE)) {
    if (IsWindowOfClass(other, WC_BUTTONW) && TypeOf(other) == BS_AUTORADIOBUTTON) {
      SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

void Click(HWND hwnd, ButtonState& state) {
  switch (TypeOf(hwnd)) {
    case BS_GROUPBOX:
      return;
    case BS_AUTOCHECKBOX:
      state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case BS_AUTO3STATE:
      state.check = (state.check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON:
      CheckInGroup(hwnd);
      break;
    default:
      break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, ButtonState& state) {
  switch (message) {
    case WM_GETDLGCODE:
      switch (TypeOf(hwnd)) {
        case BS_DEFPUSHBUTTON:
          return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
          return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_GROUPBOX:
          return DLGC_STATIC;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          return DLGC_BUTTON | DLGC_RADIOBUTTON;
        default:
          return DLGC_BUTTON;
      }
    case BM_GETCHECK:
      return state.check;
    case BM_SETCHECK: {
      DWORD type = TypeOf(hwnd);
      bool three = type == BS_3STATE || type == BS_AUTO3STATE;
      state.check = (wparam == BST_INDETERMINATE && !three) ? BST_CHECKED : (wparam > 2 ? BST_UNCHECKED : wparam);
      if (!three && state.check == BST_INDETERMINATE) state.check = BST_CHECKED;
      return 0;
    }
    case BM_GETSTATE:
      return state.check | (state.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      state.pushed = wparam != 0;
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLongW(hwnd, GWL_STYLE);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(style) & ~0xFFFFu) | (wparam & 0xFFFF)));
      return 0;
    }
    case BM_SETIMAGE: {
      HANDLE previous = state.image;
      state.image = reinterpret_cast<HANDLE>(lparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(state.image);
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Click(hwnd, state);
      return 0;
    case WM_LBUTTONDOWN:
      if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
      state.pushed = true;
      SetFocus(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      bool was_pushed = state.pushed;
      state.pushed = false;
      if (was_pushed && IsWindowEnabled(hwnd)) Click(hwnd, state);
      return 0;
    }
    case WM_CHAR:
      if (wparam == u' ' && IsWindowEnabled(hwnd)) Click(hwnd, state);
      return 0;
    case WM_SETFOCUS:
      if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state.pushed = false;
      if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<ButtonState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
