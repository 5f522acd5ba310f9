// Threads: CreateThread and the CRT's _beginthread/_beginthreadex.
//
// Every thread is a detached POSIX thread. Its handle is a kernel object (see
// handle.h) that is signalled when the thread ends; the object lives until
// the thread has ended and every handle to it is closed. No exception leaves
// a thread: one that escapes the thread function is caught, reported on
// stderr, and ends the thread with exit code kThreadExceptionExitCode.
//
// Thread ids are the kernel's thread ids (gettid), so an id seen here is the
// one /proc and the debugger show.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "platform/kernel/handle.h"

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID lpThreadParameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

// The exit code of a thread or process that is still running.
inline constexpr DWORD STILL_ACTIVE = 259;

// dwStackSize is a reservation rather than the first commit; the size is
// treated the same either way.
inline constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

namespace platform {

// The exit code of a thread whose function let an exception escape: the code
// Windows gives a C++ exception nobody caught.
inline constexpr DWORD kThreadExceptionExitCode = 0xE06D7363;

}  // namespace platform

extern "C" {

// Starts lpStartAddress(lpParameter) on a new thread and returns its handle
// (null with the last error set on failure). dwCreationFlags may hold only
// STACK_SIZE_PARAM_IS_A_RESERVATION; a thread cannot start suspended
// (ERROR_INVALID_PARAMETER). The stack is at least the system default, larger
// when dwStackSize asks for more. *lpThreadId (when given) receives the id.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);

// *lpExitCode receives the thread's exit code, STILL_ACTIVE while it runs.
// Also answers for the main-thread handle CreateProcessW returns.
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

DWORD WINAPI GetCurrentThreadId();

// Ends the calling thread with dwExitCode. It unwinds the thread's stack, so
// destructors run; a catch (...) that does not rethrow must not stand in its
// way (the C++ runtime then stops the process).
[[noreturn]] void WINAPI ExitThread(DWORD dwExitCode);

// The CRT's forms. _beginthreadex returns the thread handle as an integer (0
// with errno set on failure), closed by the caller with CloseHandle; initflag
// must be 0. _beginthread returns a handle that is closed by itself when the
// thread ends (so it may already be invalid when the caller looks at it), or
// (uintptr_t)-1 on failure.
std::uintptr_t __cdecl _beginthreadex(void* security, unsigned stack_size, unsigned(__stdcall* start_address)(void*),
                                      void* arglist, unsigned initflag, unsigned* thrdaddr);
std::uintptr_t __cdecl _beginthread(void(__cdecl* start_address)(void*), unsigned stack_size, void* arglist);

// The pseudo-handle that stands for the calling thread (it needs no closing).
HANDLE WINAPI GetCurrentThread();

}  // extern "C"
