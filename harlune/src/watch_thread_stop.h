// The end of the process's watch threads at process exit.
//
// A watch thread outlives its PDEV and its device context, but it must not
// outlive the state it reads: the plug-in's own statics and those of every
// library it calls (the platform layer, the page-image and authentication
// libraries). On Windows the end of the process stops every other thread
// before any library is told; here the exiting thread runs the static
// destructors while other threads go on. So the threads are started here,
// and at exit they are told to stop and joined before static destruction:
//   - from the main thread: a thread-exit destructor of the main thread,
//     which runs when main returns or exit() is called there, before any
//     object of static storage is destroyed;
//   - from any other thread: an atexit handler, registered when the first
//     watch thread starts, that is, after the statics the thread uses have
//     been made by its starter.
// Every wait of a watch thread ends on the stop: its pauses, the wait for a
// free pipe instance, its read on the control pipe (the stop closes the
// connection) and the wait for the send-dialog program.
#pragma once

#include "platform/base/types.h"
#include "platform/kernel/thread.h"

namespace harlune {

// Starts `entry(argument)` as a watch thread of this process. FALSE when the
// process is stopping its watch threads or the thread cannot be made; the
// argument then stays the caller's.
BOOL StartWatchThread(LPTHREAD_START_ROUTINE entry, LPVOID argument);

// True once the stop has been asked for.
bool WatchThreadsStopping();

// An event that is signalled by the stop, for the watch thread's own waits.
HANDLE WatchStopEvent();

// Pauses `pause_ms` on the clock in force (at once under a fake clock).
// FALSE when the stop came, at once when it comes during the pause.
bool WatchThreadPause(DWORD pause_ms);

// A connection the stop may close under a watch thread blocked in a read on
// it. The closing end stays the thread's: it closes the handle when the
// scope ends (a second close of a handle is harmless, since handles are never
// reused).
class WatchedConnection {
 public:
  explicit WatchedConnection(HANDLE pipe);
  ~WatchedConnection();
  WatchedConnection(const WatchedConnection&) = delete;
  WatchedConnection& operator=(const WatchedConnection&) = delete;

 private:
  HANDLE pipe_;
};

// Tells every watch thread to stop and waits for each to end; the calling
// thread, if it is one of them, is not waited for. No watch thread starts
// afterwards. Safe to call more than once and from the exit hooks.
void StopWatchThreads();

}  // namespace harlune
