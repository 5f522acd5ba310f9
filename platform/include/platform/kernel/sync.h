// Critical sections, mutexes and events.
//
// Critical sections are process-local recursive locks. Mutexes and events are
// kernel objects (see handle.h): WaitForSingleObject waits on them, CloseHandle
// closes them. A named mutex or event is shared by every process on the
// machine root that opens the same name; it exists while any process holds a
// handle to it, and is gone after the last one closes or its holders died.
//
// Names are case-sensitive and taken as they are ("Global\\X" and "X" are two
// objects); they are at most MAX_PATH characters. The security attributes are
// not modelled and handles are never inherited by child processes, so
// lpMutexAttributes, lpEventAttributes and bInheritHandle are accepted and
// ignored.
#pragma once

#include "platform/base/types.h"
#include "platform/kernel/handle.h"

// A recursive lock for the threads of one process. The layout is this
// layer's own; it is never stored in a file or sent to another process. Use
// it as a plain variable or member, made ready by InitializeCriticalSection*.
struct CRITICAL_SECTION {
  alignas(8) unsigned char opaque[64];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

// Access rights of mutex and event handles.
inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
inline constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
inline constexpr DWORD MUTEX_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | MUTEX_MODIFY_STATE;
inline constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
inline constexpr DWORD EVENT_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x0003;

inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

extern "C" {

// Critical sections. Enter blocks until the lock is free or already held by
// the calling thread (then it counts one level more); Leave releases one
// level. A Leave by a thread that does not hold the section is ignored.
// The spin count makes Enter retry that many times before it sleeps.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

// Mutexes, owned by threads and recursive: the owner may wait again and
// releases as often as it waited. When the owner thread or its process ends
// holding the mutex, the next wait gets ownership with WAIT_ABANDONED.
//
// CreateMutexW with the name of an existing mutex opens it: the handle is to
// the existing object, bInitialOwner is ignored and the last error is
// ERROR_ALREADY_EXISTS (ERROR_SUCCESS when it was created). A name held by an
// event fails with ERROR_INVALID_HANDLE. OpenMutexW fails with
// ERROR_FILE_NOT_FOUND when no such mutex exists. ReleaseMutex by a thread
// that does not own the mutex fails with ERROR_NOT_OWNER.
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// Events, manual or automatic reset. A wait on a signalled automatic-reset
// event lets exactly one waiter through and resets the event. Existing names
// behave as for CreateMutexW (bManualReset and bInitialState are then
// ignored). SetEvent and ResetEvent need EVENT_MODIFY_STATE on the handle;
// waits need SYNCHRONIZE.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName);
HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);

// Waits until one of the objects is signalled and returns WAIT_OBJECT_0 + i
// (or WAIT_ABANDONED_0 + i) for the lowest such index i, acquiring only that
// one; WAIT_TIMEOUT or WAIT_FAILED otherwise. Waiting for all objects at once
// (bWaitAll) is not offered: it fails with ERROR_NOT_SUPPORTED.
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

}  // extern "C"
