// The keys a thread's messages have held down, as GetKeyState answers them:
// a key goes down when its WM_KEYDOWN is taken from the queue and up at its
// WM_KEYUP, so a handler sees the state of the input it is handling, not of
// the keyboard now. Only Shift is kept; the dialogs ask for no other key.
#pragma once

#include "platform/user/window_types.h"

namespace platform::user::internal {

// Called for each message taken out of the calling thread's queue.
void NoteKeyMessage(const MSG& message);
// The headless hand's Shift, for the one key it presses.
void SetShiftDown(bool down);

}  // namespace platform::user::internal
