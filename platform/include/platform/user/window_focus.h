// Activation, keyboard focus and the foreground window.
//
// Each thread has its own active window (a top-level window of the thread)
// and its own focus window (any window of the thread). The foreground window
// is one for the whole process: the window the user works in.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

extern "C" {

// SetActiveWindow activates the top-level window that contains hWnd (a
// window of the calling thread; NULL deactivates) and returns the window
// active before. A change sends, in order:
//   to the old window: WM_NCACTIVATE(FALSE), WM_ACTIVATE(WA_INACTIVE, new)
//   to the new window: WM_NCACTIVATE(TRUE), WM_ACTIVATE(WA_ACTIVE, old)
// DefWindowProcW's WM_ACTIVATE gives the new window the focus unless it is
// minimised. If the focus is then still outside the new active window, it
// goes (WM_KILLFOCUS to its holder). The new window becomes the foreground
// window; with no window active, a foreground window of the thread is no
// longer foreground. NULL with ERROR_INVALID_WINDOW_HANDLE for a handle that
// is no window; NULL and no change for a window of another thread or a
// message-only window.
HWND WINAPI SetActiveWindow(HWND hWnd);
HWND WINAPI GetActiveWindow();

// SetFocus gives the keyboard focus to a window of the calling thread (NULL:
// to none) and returns the window that had it. It first activates the
// window's top-level window when that is not the active one. A change sends
// WM_KILLFOCUS(new) to the old window, then WM_SETFOCUS(old) to the new one.
// NULL with ERROR_INVALID_WINDOW_HANDLE for a handle that is no window, and
// NULL without a change for a window of another thread.
HWND WINAPI SetFocus(HWND hWnd);
HWND WINAPI GetFocus();

// SetForegroundWindow makes the top-level window that contains hWnd the
// foreground window and activates it: at once on its own thread, and for a
// window of another thread when that thread next takes its sent messages
// (message_queue.h). Every process may set the foreground here; there is no
// foreground lock. FALSE with ERROR_INVALID_WINDOW_HANDLE for a handle that is
// no window.
BOOL WINAPI SetForegroundWindow(HWND hWnd);
HWND WINAPI GetForegroundWindow();

// AttachThreadInput records that two threads share their input state, and
// removes the record (fAttach FALSE). The model keeps one state per thread,
// so attaching changes no focus or activation; the calls answer as Windows
// does: FALSE with ERROR_INVALID_PARAMETER when the ids are equal, a thread
// has no message queue, or a detach finds no attachment.
BOOL WINAPI AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach);

}  // extern "C"
