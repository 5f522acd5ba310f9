// Delivering messages to window procedures: on the window's own thread at
// once, from another thread through the target's sent messages with the
// sender waiting (message_queue.h, "Sending").
#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "user_state.h"

namespace platform::user::internal {

// Calls the procedure of a window of the calling thread; 0 when the handle
// names no such window (any more). Lock not held.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Sends a message as SendMessageW does, without touching the last error:
// nullopt when the handle names no window. Lock not held.
std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Runs `call` on the thread of the window (at once when that is the calling
// thread), waiting for it as for a sent message; a last error the call sets
// there is set on the calling thread. nullopt when the handle names no window
// of a live thread. Lock not held.
std::optional<LRESULT> RunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& call);

// Asks the thread of a queue to run `call` when it next takes its sent
// messages, without waiting for it. Lock held.
void PostCallLocked(MessageQueue& queue, std::function<LRESULT()> call);

// Delivers the messages other threads sent to `queue` (the calling thread's),
// oldest first, unlocking around each; true when it delivered any.
bool DeliverIncoming(std::unique_lock<std::mutex>& lock, MessageQueue& queue);

}  // namespace platform::user::internal
