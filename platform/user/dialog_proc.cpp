// DefDlgProcW: the dialog procedure first, then the dialog's default
// behaviour (dialog.h).
#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

// Messages whose answer is the dialog procedure's own return value rather
// than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || message == WM_QUERYDRAGICON || message == WM_CTLCOLORSTATIC;
}

// The default push button: the one DM_SETDEFID named, else the first child
// whose button style is BS_DEFPUSHBUTTON.
HWND DefaultButton(HWND dialog, const DialogState* state) {
  if (state && state->default_id) return GetDlgItem(dialog, state->default_id);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return child;
  }
  return nullptr;
}

void SetDefaultButton(HWND dialog, DialogState* state, int id) {
  HWND old_button = DefaultButton(dialog, state);
  HWND new_button = GetDlgItem(dialog, id);
  if (old_button && old_button != new_button &&
      (SendMessageW(old_button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
    SendMessageW(old_button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  if (new_button && (SendMessageW(new_button, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
    SendMessageW(new_button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
  if (state) state->default_id = id;
}

// Moves the focus to a control as Tab does: an edit's text is selected.
void FocusControl(HWND dialog, HWND control) {
  if (!control) return;
  if (DialogState* state = DialogStateOf(dialog)) state->last_focus = control;
  SetFocus(control);
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
}

LRESULT DefaultBehaviour(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  DialogState* state = DialogStateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel)) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case DM_GETDEFID: {
      HWND button = DefaultButton(dialog, state);
      if (!button) return state && state->default_id ? MAKELONG(static_cast<WORD>(state->default_id), DC_HASDEFID) : 0;
      return MAKELONG(static_cast<WORD>(GetDlgCtrlID(button)), DC_HASDEFID);
    }
    case DM_SETDEFID:
      SetDefaultButton(dialog, state, static_cast<int>(wparam));
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = lparam ? reinterpret_cast<HWND>(wparam)
                           : GetNextDlgTabItem(dialog, GetFocus(), wparam ? TRUE : FALSE);
      FocusControl(dialog, target);
      return 0;
    }
    case WM_SETFOCUS: {
      HWND target = state && state->last_focus && IsChild(dialog, state->last_focus)
                        ? state->last_focus
                        : GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (target && IsWindowEnabled(target)) SetFocus(target);
      return 0;
    }
    case WM_ACTIVATE:
      // Leaving the dialog keeps the focused control for the return.
      if (LOWORD(static_cast<DWORD>(wparam)) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (state && focus && IsChild(dialog, focus)) state->last_focus = focus;
        return 0;
      }
      return DefWindowProcW(dialog, message, wparam, lparam);
    default:
      return DefWindowProcW(dialog, message, wparam, lparam);
  }
}

}  // namespace

}  // namespace platform::user::internal

using namespace platform::user::internal;

extern "C" LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_NCCREATE) CreateDialogState(hDlg);
  LRESULT result = 0;
  // The procedure sees every message from its storing on, WM_NCDESTROY
  // included, so that an object bound to the dialog can let go of it.
  if (Msg != WM_NCCREATE) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc) {
      SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
      INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
      if (AnswersDirectly(Msg)) {
        if (handled || Msg == WM_INITDIALOG) return handled;
      } else if (handled && Msg != WM_NCDESTROY) {
        return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
      }
      if (!IsWindow(hDlg)) return 0;
    }
  }
  result = DefaultBehaviour(hDlg, Msg, wParam, lParam);
  if (Msg == WM_NCDESTROY) DeleteDialogState(hDlg);
  return result;
}
