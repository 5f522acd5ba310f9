// The wait of a pipe server for its client, with a deadline: the connect
// runs on a short-lived thread so that the server can give up.
#pragma once

#include "platform/base/types.h"

namespace harlune {

// Waits until a client opens `pipe` (a client that came before the wait
// counts), for at most `limit_ms`, and no longer than `stop` (a process or
// other waitable object, or null) stays unsignalled. True when a client is
// connected. On false the pipe is closed and no thread stays blocked.
bool WaitForPipeClient(HANDLE pipe, DWORD limit_ms, HANDLE stop);

}  // namespace harlune
