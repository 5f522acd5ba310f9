// Timers: WM_TIMER messages on the platform's clock (platform/kernel/clock.h).
//
// A timer is due when its interval has passed on the clock in force. A due
// timer is not queued: retrieval makes its WM_TIMER when no sent, posted or
// quit message is waiting (message_queue.h), one message however many
// intervals passed. Removing the message (GetMessageW, PeekMessageW with
// PM_REMOVE) sets the next due time to the first whole interval after now.
// A thread that waits for nothing but a timer sleeps until it is due; with a
// clock set for testing it lets that time pass on the clock (Clock::Sleep), so
// a fake clock jumps to the timer at once. With a display's view in force
// (display_view.h) timers stay the model's: the windows' thread waits for
// them on the system clock in its own message loop, and the GTK main loop,
// on a thread of its own, only shows the windows and feeds input back.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

// The shortest and longest intervals; others are brought into this range.
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

extern "C" {

// SetTimer starts (or, for the same window and id, restarts with the new
// interval and procedure) a timer of a window of the calling thread and
// returns nIDEvent (1 when nIDEvent is 0). With hWnd NULL it is a thread
// timer: an nIDEvent that names a thread timer of this thread restarts that
// one, any other gets a new id, which is returned. WM_TIMER carries the id in
// wParam and lpTimerFunc in lParam. 0 with ERROR_INVALID_WINDOW_HANDLE for a
// handle that is no window, ERROR_ACCESS_DENIED for a window of another
// thread.
UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);

// KillTimer stops a timer; no WM_TIMER of it comes after. FALSE with
// ERROR_INVALID_PARAMETER when the thread has no such timer.
BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

}  // extern "C"
