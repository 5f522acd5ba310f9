// The modal dialog: DialogBoxParamW's loop and EndDialog.
#include <cstdio>

#include "dialog_state.h"
#include "user_state.h"
#include "platform/base/last_error.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "window_view_calls.h"

namespace platform::user::internal {

namespace {

bool Ended(HWND dialog) {
  DialogState* state = DialogStateOf(dialog);
  return !state || state->ended;
}

// Whether a timer of the dialog runs: then it waits for its own time to
// pass, not for a user.
bool HasOwnTimer(HWND dialog) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.Find(dialog);
  if (!window || !window->queue) return false;
  for (const Timer& timer : window->queue->timers) {
    if (timer.hwnd == dialog) return true;
  }
  return false;
}

// The headless user's turn when the queue is dry; false when the loop is to
// wait for its next message.
bool TakeUserTurn(HWND dialog) {
  DialogUser* user = CurrentDialogUser();
  UserTurn turn = UserTurn::kWait;
  if (user) {
    turn = user->Act(dialog);
  } else if (!ViewInForce() && !HasOwnTimer(dialog)) {
    std::fprintf(stderr, "headless: nobody answers dialog %u; it is closed\n",
                 static_cast<unsigned>(DialogTemplateId(dialog)));
    turn = UserTurn::kGiveUp;
  }
  if (turn == UserTurn::kGiveUp && IsWindow(dialog) && !Ended(dialog)) {
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    // A dialog that refuses to close is ended as cancelled, so that the loop
    // never outlives its user.
    if (IsWindow(dialog) && !Ended(dialog)) EndDialog(dialog, IDCANCEL);
  }
  return turn != UserTurn::kWait;
}

}  // namespace

void RunDialogMessage(HWND dialog, MSG& message) {
  if (!IsWindow(dialog) || !IsDialogMessageW(dialog, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace platform::user::internal

using namespace platform::user::internal;

extern "C" INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  HWND dialog = MakeDialog(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, true);
  if (!dialog) return -1;

  // The owner's top-level window waits while the dialog is up.
  HWND owner = GetWindow(dialog, GW_OWNER);
  bool disabled_owner = owner && IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, FALSE);
  if (!Ended(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);

  bool quit = false;
  int quit_code = 0;
  while (IsWindow(dialog) && !Ended(dialog)) {
    MSG message{};
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (TakeUserTurn(dialog)) continue;
      BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == -1) break;
      if (!got) {
        quit = true;
        quit_code = static_cast<int>(message.wParam);
        break;
      }
    } else if (message.message == WM_QUIT) {
      quit = true;
      quit_code = static_cast<int>(message.wParam);
      break;
    }
    RunDialogMessage(dialog, message);
  }

  INT_PTR result = 0;
  if (DialogState* state = DialogStateOf(dialog); state && state->ended) result = state->result;
  if (disabled_owner && IsWindow(owner) && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) {
    DWORD error = GetLastError();
    DestroyWindow(dialog);
    SetLastError(error);
  }
  // The loop outside ends too.
  if (quit) PostQuitMessage(quit_code);
  return quit ? 0 : result;
}

extern "C" BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  DialogState* state = DialogStateOf(hDlg);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->ended = true;
  state->result = nResult;
  if (state->modal) {
    HWND owner = GetWindow(hDlg, GW_OWNER);
    if (owner && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
  }
  ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}
