// The watchdog of a connection's request: a thread that, every tick, holds
// the session lock and looks at the session. It ends when the session is
// gone (CloseSession), or when the session has been idle longer than the
// time-out of its phase (request_limits.h): it then keeps the error 12002
// (ERROR_INTERNET_TIMEOUT) unless one is kept, closes the session's handle,
// which makes the WinInet call blocked on the caller's thread fail at once,
// and logs "SessionTimeout".
//
// With a progress delay, the progress dialog is due once the delay has
// passed; the dialog then checks the time-outs itself, and its Cancel closes
// the session as CQelNet::CancelSession does. Until the dialog is shown, the
// watchdog goes on enforcing the time-outs.
//
// Closing. The watchdog and a cancel close the handle, never the session
// object, and only under the session lock; CloseSession deletes the session
// under the same lock and then waits for the thread to end.
#pragma once

#include "platform/base/types.h"

namespace trennic {

// How often the watchdog looks at the session.
inline constexpr DWORD kWatchdogTickMs = 100;
// How often CloseSession looks whether the watchdog has ended.
inline constexpr DWORD kWatchdogEndPollMs = 10;

}  // namespace trennic
