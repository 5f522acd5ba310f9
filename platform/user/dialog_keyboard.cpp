// A dialog's keyboard interface: IsDialogMessageW, the tab order and the
// groups of its controls.
#include <vector>

#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace {

// The children in z-order; this order is the tab order that Step walks.
std::vector<HWND> ControlsOf(HWND dialog) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  return controls;
}

// True only when every bit of `bits` is set.
bool HasStyle(HWND window, DWORD bits) {
  return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & bits) == bits;
}

bool TakesInput(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

// The next qualifying control after `from` (-1: before the first), round
// the end; `from` itself last.
HWND Step(const std::vector<HWND>& controls, long from, bool backwards, bool (*qualifies)(HWND)) {
  // Example with 4 controls: from 2 forward tries 3, 0, 1, 2; from -1 backward tries 3, 2, 1, 0;
  // the modulo turns 0 - 1 into 3.
  long count = static_cast<long>(controls.size());
  if (count == 0) return nullptr;
  for (long step = 1; step <= count; ++step) {
    long index = backwards ? from - step : from + step;
    if (from < 0 && backwards) index = count - step;
    index = ((index % count) + count) % count;
    if (qualifies(controls[static_cast<std::size_t>(index)])) return controls[static_cast<std::size_t>(index)];
  }
  return nullptr;
}

// -1 for a window that is no child here, null included, which GetNextDlgTabItem reads as "start
// before the first".
long IndexOf(const std::vector<HWND>& controls, HWND control) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == control) return static_cast<long>(i);
  }
  return -1;
}

// Sends BN_CLICKED as the button itself would, with its id and handle.
void PressButton(HWND dialog, HWND button) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the default button, else IDOK.
void PressEnter(HWND dialog, HWND focus) {
  // A focused push button of either kind takes Enter itself; when it is disabled nothing is
  // pressed.
  if (focus && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    if (IsWindowEnabled(focus)) PressButton(dialog, focus);
    return;
  }
  LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  // Without a default id the dialog gets IDOK with no control handle.
  if (HIWORD(static_cast<DWORD>(def)) != DC_HASDEFID) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return;
  }
  int id = LOWORD(static_cast<DWORD>(def));
  HWND button = GetDlgItem(dialog, id);
  // A default id with no control is still sent, with a null handle; a disabled default button
  // swallows Enter.
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

extern "C" HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls = ControlsOf(hDlg);
  // Only visible, enabled WS_TABSTOP controls qualify; null when none does.
  return Step(controls, hCtl ? IndexOf(controls, hCtl) : -1, bPrevious != FALSE,
              [](HWND control) { return TakesInput(control) && HasStyle(control, WS_TABSTOP); });
}

extern "C" HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls = ControlsOf(hDlg);
  long at = IndexOf(controls, hCtl);
  // Not a child of hDlg: no group.
  if (at < 0) return nullptr;
  // The group: from the control with WS_GROUP at or before hCtl to the one
  // before the next WS_GROUP.
  long first = at;
  while (first > 0 && !HasStyle(controls[static_cast<std::size_t>(first)], WS_GROUP)) --first;
  // The search for the end starts after hCtl, so hCtl's own WS_GROUP does not close its group; the
  // scan for the start stops at the first child even when it lacks WS_GROUP.
  long last = at + 1;
  while (last < static_cast<long>(controls.size()) && !HasStyle(controls[static_cast<std::size_t>(last)], WS_GROUP)) {
    ++last;
  }
  std::vector<HWND> group(controls.begin() + first, controls.begin() + last);
  // Falls back to hCtl when no control in the group takes input.
  HWND next = Step(group, at - first, bPrevious != FALSE, TakesInput);
  return next ? next : hCtl;
}

extern "C" BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !IsWindow(hDlg)) return FALSE;
  // Messages for other windows are left to the caller.
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;

  if (lpMsg->message == WM_KEYDOWN) {
    HWND focus = GetFocus();
    // The key and message are passed on so the focused control can claim this key.
    LRESULT wants = focus ? SendMessageW(focus, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg)) : 0;
    switch (lpMsg->wParam) {
      case VK_TAB:
        if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        // Shift held sends 1, which WM_NEXTDLGCTL takes as "previous".
        SendMessageW(hDlg, WM_NEXTDLGCTL, (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) ? 1 : 0, 0);
        return TRUE;
      case VK_RETURN:
        if (wants & DLGC_WANTALLKEYS) break;
        PressEnter(hDlg, focus);
        return TRUE;
      case VK_ESCAPE: {
        if (wants & DLGC_WANTALLKEYS) break;
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel)) {
          SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        return TRUE;
      }
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        // Without a focus, or when the control wants arrows, the key goes on to normal dispatch.
        if (!focus || (wants & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) break;
        bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(hDlg, focus, back ? TRUE : FALSE);
        if (next && next != focus) {
          SetFocus(next);
          // Arrows move a radio group's choice with the focus.
          if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      default:
        break;
    }
  }
  // Every message of the dialog or its children ends up consumed here, so the caller must not
  // dispatch it again.
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}
