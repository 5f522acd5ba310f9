// GetKeyState over the keys the thread's messages held down (key_state.h).
#include "key_state.h"

#include "platform/user/control_messages.h"
#include "platform/user/dialog_user.h"
#include "platform/user/window_messages.h"

namespace {

thread_local bool g_shift_down = false;

}  // namespace

extern "C" SHORT WINAPI GetKeyState(int nVirtKey) {
  if (nVirtKey == static_cast<int>(VK_SHIFT) && g_shift_down) return static_cast<SHORT>(0x8000);
  return 0;
}

namespace platform::user::internal {

void NoteKeyMessage(const MSG& message) {
  if (message.wParam != VK_SHIFT) return;
  if (message.message == WM_KEYDOWN) g_shift_down = true;
  if (message.message == WM_KEYUP) g_shift_down = false;
}

void SetShiftDown(bool down) { g_shift_down = down; }

}  // namespace platform::user::internal
