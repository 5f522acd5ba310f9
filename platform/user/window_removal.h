// Taking windows out of the model: after DestroyWindow's messages, and
// without messages when the owner thread ends.
#pragma once

#include <memory>
#include <vector>

#include "user_state.h"

namespace platform::user::internal {

// Removes one window whose children are gone (any left are removed first,
// without messages): out of the tree and the handle table, its timers
// stopped, its posted messages dropped, its waiting senders answered 0, and
// no longer active, focused or foreground. Lock held; returns the handles
// removed that the view knew of.
std::vector<HWND> EraseWindowLocked(Window* window);

// Stops a window's timers, drops its posted messages and answers its waiting
// senders with 0. Lock held.
void SilenceWindowLocked(const Window& window);

// Ends a thread's queue (the thread is ending): waiting senders get 0 and
// the thread's windows are removed without messages.
void EndThreadQueue(const std::shared_ptr<MessageQueue>& queue);

// Answers a sent message and wakes its sender. Lock held.
void CompleteSentLocked(SentMessage& sent, LRESULT result);

}  // namespace platform::user::internal
