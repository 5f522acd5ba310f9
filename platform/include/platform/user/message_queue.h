// Message queues: posting, sending, retrieving and dispatching messages.
//
// Every thread that uses the window calls has a queue of its own, made by its
// first call that needs one (creating a window, posting, retrieving, setting
// a timer, sending). It holds the thread's posted messages, the messages
// other threads send it, its timers and its quit request. When the thread
// ends, its queue goes: its windows are removed without further messages and
// every sender still waiting on it gets 0.
//
// Order of retrieval (GetMessageW, PeekMessageW; the table the tests check):
//   1. sent messages from other threads, oldest first: each is delivered to
//      its window's procedure right here and never returned;
//   2. posted messages that pass the filter, in the order they were posted
//      (PostMessageW and PostThreadMessageW share one order);
//   3. WM_QUIT, once PostQuitMessage was called and no posted message passes
//      the filter; it passes every filter;
//   4. WM_TIMER of a timer that is due and passes the filter (timer.h): timers
//      come only when nothing above is waiting.
// Filters: hWnd NULL takes every message of the thread; a window takes its
// own messages and those of windows inside it; (HWND)-1 takes only messages
// posted with no window. wMsgFilterMin and wMsgFilterMax 0 take every
// message, otherwise the range from min to max inclusive (min above max: every
// message).
//
// Sending (SendMessageW). To a window of the calling thread the procedure is
// called at once, as a function. To a window of another thread the message
// joins that thread's sent messages and the sender waits until the target
// thread takes it (in GetMessageW, PeekMessageW, WaitMessage, or its own
// SendMessageW wait) and its procedure returns. While it waits, the sender
// takes the messages other threads send to it, so two threads that send to
// each other never deadlock; its posted messages and timers wait. The wait
// ends with 0 when the target window is destroyed or its thread ends.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

// PeekMessageW.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

extern "C" {

// GetMessageW waits until a message passes the filter (see the order above)
// and removes it into *lpMsg. TRUE for a message, 0 for WM_QUIT, -1 with
// ERROR_INVALID_WINDOW_HANDLE for a filter window that is no window of the
// calling thread, or with ERROR_INVALID_PARAMETER for a null lpMsg.
BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);

// PeekMessageW delivers waiting sent messages and looks for a message as
// GetMessageW does without waiting: TRUE with *lpMsg filled, removed only
// with PM_REMOVE (a WM_TIMER left in place stays due; a WM_QUIT left in place
// stays pending); FALSE when there is none.
BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);

// WaitMessage returns once it has delivered sent messages, a message has
// arrived since the thread last looked (GetMessageW, PeekMessageW), or a timer
// has come due since then.
BOOL WINAPI WaitMessage();

// PostMessageW puts a message at the end of the queue of the window's thread
// (hWnd NULL: the calling thread's, as PostThreadMessageW) and returns at
// once. FALSE with ERROR_INVALID_WINDOW_HANDLE for a handle that is no window.
BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// PostThreadMessageW posts a message with no window to a thread. FALSE with
// ERROR_INVALID_THREAD_ID for a thread without a queue.
BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);

// SendMessageW: see "Sending" above. 0 with ERROR_INVALID_WINDOW_HANDLE for a
// handle that is no window (the desktop answers every message with 0).
LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// PostQuitMessage asks the calling thread's message loop to end: the next
// retrieval that finds no posted message gives WM_QUIT with wParam
// nExitCode. Asking again replaces the code.
void WINAPI PostQuitMessage(int nExitCode);

// DispatchMessageW calls the procedure of the message's window with it and
// returns the result. A WM_TIMER with a TIMERPROC in lParam calls that instead
// (with the tick count as its last argument); a message with no window is
// not dispatched (0). 0 with ERROR_INVALID_WINDOW_HANDLE for a window that no
// longer exists, ERROR_MESSAGE_SYNC_ONLY for a window of another thread.
LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);

// TranslateMessage posts WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) for a key
// press whose character needs no keyboard layout: VK_BACK, VK_TAB,
// VK_RETURN, VK_ESCAPE and VK_SPACE. Printable characters come from the view,
// which knows the keyboard, as WM_CHAR messages of their own. TRUE for
// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP, FALSE otherwise.
BOOL WINAPI TranslateMessage(const MSG* lpMsg);

// RegisterWindowMessageW gives the message number for a name, the same one for
// every call with that name (case ignored), from 0xC000 to 0xFFFF. 0 with
// ERROR_INVALID_PARAMETER for a null or empty name.
UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString);

}  // extern "C"
