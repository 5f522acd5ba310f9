// What the dialog manager keeps for each dialog beside the window: how it
// was made, whether and how it ended, its default button and its focus.
#pragma once

#include "platform/base/types.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "platform/user/window_types.h"

namespace platform::user::internal {

struct DialogState {
  WORD template_id = 0;
  SIZE base_units{8, 16};  // of the dialog font: MapDialogRect
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int default_id = 0;  // 0: the control with BS_DEFPUSHBUTTON
  HWND last_focus = nullptr;
};

// The state of a dialog (a window whose procedure ends in DefDlgProcW), or
// null for any other window. The state lives in the dialog's extra bytes
// from its WM_NCCREATE to its WM_NCDESTROY.
DialogState* DialogStateOf(HWND dialog);

// The base units of a dialog font: the character cell of the headless
// display's font of that size (8 points: 6 x 13 pixels, as Windows gives its
// shell font at 96 dpi).
SIZE DialogBaseUnitsOfFont(WORD point_size);

// Registers the system's window classes ("#32770" and the standard controls)
// once per process, as global classes of the main program.
void EnsureSystemClasses();

// The procedures of the standard controls (control_messages.h).
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ProgressBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);  // tooltips.h

// Sends a control's notification to its parent: WM_COMMAND(MAKEWPARAM(id,
// code), control).
void NotifyParent(HWND control, WORD code);

// The class name of a window, for the checks the dialog manager makes.
bool IsWindowOfClass(HWND window, const char16_t* class_name);

// The extra bytes every standard control keeps its state behind.
inline constexpr int kControlExtraBytes = static_cast<int>(sizeof(void*));

// A control's state, kept behind its extra bytes: made on WM_NCCREATE,
// deleted on WM_NCDESTROY.
template <typename State>
State* ControlState(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}

// A standard control's message handler: the procedure's parameters and the
// control's state.
template <typename State>
using ControlHandler = LRESULT (*)(HWND, UINT, WPARAM, LPARAM, State&);

// The life of a standard control's state around its handler: the state is
// made before the handler sees WM_NCCREATE (so it may set the state up from
// the CREATESTRUCTW) and deleted on WM_NCDESTROY, which the handler never
// sees. A message without state (a failed creation, or after WM_NCDESTROY)
// goes to DefWindowProcW.
template <typename State>
LRESULT RunControl(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, ControlHandler<State> handle) {
  if (message == WM_NCCREATE && !ControlState<State>(hwnd)) {
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new State));
  }
  State* state = ControlState<State>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, 0, 0);
    delete state;
    return 0;
  }
  return handle(hwnd, message, wparam, lparam, *state);
}

}  // namespace platform::user::internal

namespace platform::user::internal {

// The state's life, kept by DefDlgProcW (WM_NCCREATE, WM_NCDESTROY).
DialogState* CreateDialogState(HWND dialog);
void DeleteDialogState(HWND dialog);

// Makes a dialog from the RT_DIALOG resource `name` of `instance`: the
// creation of dialog.h, steps 1 to 5 (a modal one is left hidden for its
// loop to show).
HWND MakeDialog(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param, bool modal);

// One turn of a dialog's message loop for a message taken from the queue:
// the dialog's keyboard interface first, else translated and dispatched.
void RunDialogMessage(HWND dialog, MSG& message);

}  // namespace platform::user::internal
