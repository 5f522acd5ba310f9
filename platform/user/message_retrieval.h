// Taking messages out of the calling thread's queue in the order of
// message_queue.h, with or without waiting.
#pragma once

#include "platform/user/window_types.h"

namespace platform::user::internal {

// The filter of GetMessageW and PeekMessageW.
struct MessageFilter {
  HWND hwnd = nullptr;
  UINT first = 0;
  UINT last = 0;
};

// The filter window that takes only messages posted with no window.
inline HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

enum class Retrieval {
  kMessage,        // *message is filled
  kNone,           // nothing there (without waiting only)
  kInvalidWindow,  // the filter window is no window of this thread (any more)
};

Retrieval RetrieveMessage(const MessageFilter& filter, bool remove, bool wait, MSG* message);

// WaitMessage's wait.
void WaitForMessage();

}  // namespace platform::user::internal
