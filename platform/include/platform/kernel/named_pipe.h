// Named pipes: the server calls (CreateNamedPipeW, ConnectNamedPipe,
// DisconnectNamedPipe), WaitNamedPipeW, and the peers' process ids. Clients
// open a pipe with CreateFileW on its name and both ends move bytes with
// ReadFile, WriteFile and FlushFileBuffers (file_io.h); CloseHandle closes
// an end.
//
// Names. A server creates "\\.\pipe\NAME"; a client opens "\\.\pipe\NAME" or
// "\\<this computer>\pipe\NAME" (machine.ini's computer name). A name on
// another computer fails with ERROR_BAD_NETPATH: pipes do not cross
// machines here. NAME is compared without regard to case, as on Windows.
//
// Each pipe is a folder under the machine root's pipe/ (0700), and each
// server instance in it has
//   <k>.lock     held with flock(LOCK_EX) while the instance exists, so an
//                instance whose process died is told from a live one;
//   <k>.system   the instance's listening AF_UNIX stream socket (<k>.user
//   or <k>.user  when the server does not run as the local system account),
//                present only while the instance waits for a client.
// An instance with a client is busy: its socket is gone until
// DisconnectNamedPipe makes it listen again. The first live instance's
// maximum instance count and default time-out hold for the pipe.
//
// Only byte mode exists: a read returns what has arrived (at least one byte,
// at most the buffer), never one write's worth. Readers therefore frame by
// their own lengths and lines. FlushFileBuffers returns at once: bytes
// written into the socket stay readable by the peer after this end closes,
// which is what the flush guards on Windows before DisconnectNamedPipe.
//
// Security. The security attributes are accepted and not applied (the NULL
// DACL the system passes lets any local account in, and the pipe folder is
// this user's own). A peer's identity comes from SO_PEERCRED: a peer of
// another POSIX user than this process's (root aside) is refused.
//
// Errors: ERROR_PIPE_BUSY (every instance has a client, or no instance may
// be added), ERROR_FILE_NOT_FOUND (no instance exists), ERROR_SEM_TIMEOUT
// (WaitNamedPipeW's time ran out), ERROR_PIPE_CONNECTED (a client came before
// ConnectNamedPipe; the pipe is connected), ERROR_PIPE_LISTENING (a server
// end read or written before a client came), ERROR_BROKEN_PIPE (a read after
// the peer closed), ERROR_NO_DATA (a write after the peer closed),
// ERROR_INVALID_NAME (a name that is not a pipe name).
#pragma once

#include "platform/base/types.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"

inline constexpr DWORD PIPE_ACCESS_INBOUND = 0x1;
inline constexpr DWORD PIPE_ACCESS_OUTBOUND = 0x2;
inline constexpr DWORD PIPE_ACCESS_DUPLEX = 0x3;
inline constexpr DWORD FILE_FLAG_FIRST_PIPE_INSTANCE = 0x00080000u;

inline constexpr DWORD PIPE_TYPE_BYTE = 0x0;
inline constexpr DWORD PIPE_READMODE_BYTE = 0x0;
inline constexpr DWORD PIPE_WAIT = 0x0;
inline constexpr DWORD PIPE_TYPE_MESSAGE = 0x4;
inline constexpr DWORD PIPE_READMODE_MESSAGE = 0x2;
inline constexpr DWORD PIPE_NOWAIT = 0x1;
inline constexpr DWORD PIPE_UNLIMITED_INSTANCES = 255;

inline constexpr DWORD NMPWAIT_USE_DEFAULT_WAIT = 0x0;
inline constexpr DWORD NMPWAIT_WAIT_FOREVER = 0xFFFFFFFFu;

namespace platform {

// True when `handle` is the client end of a pipe whose server instance runs
// as the local system account (account.h) in a process of this machine, as
// the instance declared when it was created and SO_PEERCRED confirms its
// process is of this POSIX user or root. False for anything else.
bool IsNamedPipeServerLocalSystem(HANDLE handle);

namespace internal {
// CreateFileW's part for a name that is a pipe name ("\\X\pipe\..."):
// true with *result set (a client end, or INVALID_HANDLE_VALUE with the last
// error set); false when the name is no pipe name and names a file.
bool OpenNamedPipeIfPipeName(LPCWSTR name, DWORD access, HANDLE* result);
}  // namespace internal

}  // namespace platform

extern "C" {

// Creates an instance of the pipe "\\.\pipe\NAME". dwOpenMode: one of the
// PIPE_ACCESS_* values, optionally FILE_FLAG_FIRST_PIPE_INSTANCE (fails with
// ERROR_ACCESS_DENIED when an instance exists); dwPipeMode: byte type, byte
// read mode, blocking (0) only, anything else ERROR_INVALID_PARAMETER.
// nMaxInstances 1..255 (255 is unlimited); buffer sizes are hints and are
// ignored. nDefaultTimeOut is what WaitNamedPipeW's NMPWAIT_USE_DEFAULT_WAIT
// means (0 stands for 50 ms). INVALID_HANDLE_VALUE on failure.
HANDLE WINAPI CreateNamedPipeW(LPCWSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances,
                               DWORD nOutBufferSize, DWORD nInBufferSize, DWORD nDefaultTimeOut,
                               LPSECURITY_ATTRIBUTES lpSecurityAttributes);

// Waits, without a time-out, until a client opens this instance. TRUE when
// one came; FALSE with ERROR_PIPE_CONNECTED when one had already come (the
// pipe is connected all the same). lpOverlapped must be null. A CloseHandle
// of the instance from another thread ends the wait (ERROR_BROKEN_PIPE).
BOOL WINAPI ConnectNamedPipe(HANDLE hNamedPipe, LPOVERLAPPED lpOverlapped);

// Drops the instance's client (its reads then see the pipe broken) and makes
// the instance wait for the next one. An instance without a client succeeds.
BOOL WINAPI DisconnectNamedPipe(HANDLE hNamedPipe);

// Waits until an instance of the pipe waits for a client, for at most
// nTimeOut ms (NMPWAIT_USE_DEFAULT_WAIT: the pipe's default time-out;
// NMPWAIT_WAIT_FOREVER: no limit). Fails at once with ERROR_FILE_NOT_FOUND
// when the pipe does not exist, also when its last instance goes while the
// call waits; ERROR_SEM_TIMEOUT when the time ran out. The wait runs on real
// time.
BOOL WINAPI WaitNamedPipeW(LPCWSTR lpNamedPipeName, DWORD nTimeOut);

// The process id of the peer: the client of a server end, the server of a
// client end. FALSE with ERROR_PIPE_NOT_CONNECTED (or ERROR_INVALID_HANDLE)
// when there is none.
BOOL WINAPI GetNamedPipeClientProcessId(HANDLE Pipe, PULONG ClientProcessId);
BOOL WINAPI GetNamedPipeServerProcessId(HANDLE Pipe, PULONG ServerProcessId);

}  // extern "C"
