#include "watch_thread_stop.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/kernel/sync.h"

extern "C" void* __dso_handle;

namespace harlune {

namespace {

struct RunningThread {
  HANDLE handle;
  DWORD id;
};

// The process's watch threads. Made once and never destroyed, so that the
// exit hooks find it whole whatever else the exit has already destroyed;
// the platform's handle table outlives static destructors in the same way.
struct WatchThreads {
  std::mutex lock;
  bool stopping = false;
  HANDLE stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<RunningThread> threads;
  std::vector<HANDLE> connections;
};

WatchThreads& Threads() {
  static auto* threads = new WatchThreads;
  return *threads;
}

// Handles of threads that have ended are let go of as new ones start.
void ForgetEndedThreads(WatchThreads& w) {
  std::erase_if(w.threads, [](const RunningThread& t) {
    if (WaitForSingleObject(t.handle, 0) != WAIT_OBJECT_0) return false;
    CloseHandle(t.handle);
    return true;
  });
}

void StopAtExit() { StopWatchThreads(); }

// Registered as a destructor of the main thread's thread-local objects, which
// run when main returns or the main thread calls exit(), before static
// destruction. It is registered through the C++ runtime rather than held in a
// thread_local variable: the plug-in is loaded and freed, and a freed module
// with thread-local storage leaves the threads with records of unmapped
// storage. The runtime keeps the plug-in loaded until the destructor ran.
void StopAtMainThreadEnd(void*) { StopWatchThreads(); }

void InstallExitHooks() {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(&StopAtExit); });
  if (GetCurrentThreadId() == GetCurrentProcessId()) {
    static std::once_flag main_thread_hooked;
    std::call_once(main_thread_hooked,
                   [] { abi::__cxa_thread_atexit(&StopAtMainThreadEnd, nullptr, &__dso_handle); });
  }
}

}  // namespace

BOOL StartWatchThread(LPTHREAD_START_ROUTINE entry, LPVOID argument) {
  WatchThreads& w = Threads();
  std::lock_guard guard(w.lock);
  if (w.stopping || w.stop_event == nullptr) return FALSE;
  ForgetEndedThreads(w);
  InstallExitHooks();
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, entry, argument, 0, &id);
  if (thread == nullptr) return FALSE;
  w.threads.push_back({thread, id});
  return TRUE;
}

bool WatchThreadsStopping() {
  WatchThreads& w = Threads();
  std::lock_guard guard(w.lock);
  return w.stopping;
}

HANDLE WatchStopEvent() { return Threads().stop_event; }

bool WatchThreadPause(DWORD pause_ms) {
  HANDLE stop = WatchStopEvent();
  if (!platform::SystemClockInForce()) {
    // A test's clock: the pause passes at once on it.
    platform::CurrentClock().Sleep(std::chrono::milliseconds(pause_ms));
    return !WatchThreadsStopping();
  }
  return WaitForSingleObject(stop, pause_ms) == WAIT_TIMEOUT;
}

WatchedConnection::WatchedConnection(HANDLE pipe) : pipe_(pipe) {
  WatchThreads& w = Threads();
  std::lock_guard guard(w.lock);
  if (w.stopping) {
    CloseHandle(pipe_);  // the thread's reads fail at once
    return;
  }
  w.connections.push_back(pipe_);
}

WatchedConnection::~WatchedConnection() {
  WatchThreads& w = Threads();
  {
    std::lock_guard guard(w.lock);
    std::erase(w.connections, pipe_);
  }
  CloseHandle(pipe_);
}

void StopWatchThreads() {
  WatchThreads& w = Threads();
  std::vector<RunningThread> threads;
  {
    std::lock_guard guard(w.lock);
    w.stopping = true;
    if (w.stop_event != nullptr) SetEvent(w.stop_event);
    // Closing a connection ends a read blocked on it.
    for (HANDLE pipe : w.connections) CloseHandle(pipe);
    w.connections.clear();
    threads.swap(w.threads);
  }
  const DWORD self = GetCurrentThreadId();
  for (const RunningThread& t : threads) {
    if (t.id != self) WaitForSingleObject(t.handle, INFINITE);
    CloseHandle(t.handle);
  }
}

}  // namespace harlune
