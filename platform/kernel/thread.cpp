// Threads of this process: detached POSIX threads behind kernel handles.
#include "platform/kernel/thread.h"

#include <cxxabi.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "thread_object.h"

namespace platform::internal {
namespace {

// The kernel object of one thread: signalled once the thread has ended.
class ThreadObject final : public ThreadKernelObject {
 public:
  DWORD Wait(DWORD timeout_ms) override {
    std::unique_lock guard(lock_);
    auto ended = [this] { return ended_; };
    if (timeout_ms == INFINITE) {
      changed_.wait(guard, ended);
      return WAIT_OBJECT_0;
    }
    // steady_clock waits run on CLOCK_MONOTONIC.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    return changed_.wait_until(guard, deadline, ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }

  std::optional<DWORD> ExitCode() override {
    std::lock_guard guard(lock_);
    if (!ended_) return std::nullopt;
    return exit_code_;
  }

  // The new thread publishes its id first thing; the creator waits for it,
  // because CreateThread hands the id back before it returns.
  void Started(DWORD thread_id) {
    std::lock_guard guard(lock_);
    thread_id_ = thread_id;
    changed_.notify_all();
  }

  DWORD AwaitStart() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return thread_id_ != 0; });
    return thread_id_;
  }

  void Finish(DWORD exit_code) {
    std::lock_guard guard(lock_);
    exit_code_ = exit_code;
    ended_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  DWORD thread_id_ = 0;
  bool ended_ = false;
  DWORD exit_code_ = STILL_ACTIVE;
};

// What the new thread needs; it owns this from its first instruction.
struct ThreadStart {
  std::shared_ptr<ThreadObject> object;
  std::function<DWORD()> run;
  HANDLE close_at_end = nullptr;  // _beginthread's handle, closed by the thread itself
};

// The slot ExitThread writes the exit code into, in the frame of ThreadMain.
thread_local DWORD* t_exit_code = nullptr;

// Ends the thread's bookkeeping both when the function returns and while
// ExitThread unwinds the stack.
class ThreadEnd {
 public:
  ThreadEnd(ThreadStart& start, DWORD& exit_code) : start_(start), exit_code_(exit_code) { t_exit_code = &exit_code; }
  ~ThreadEnd() {
    t_exit_code = nullptr;
    start_.object->Finish(exit_code_);
    if (start_.close_at_end) CloseHandle(start_.close_at_end);
  }
  ThreadEnd(const ThreadEnd&) = delete;
  ThreadEnd& operator=(const ThreadEnd&) = delete;

 private:
  ThreadStart& start_;
  DWORD& exit_code_;
};

// Runs the thread function; no exception gets out of here except the
// unwinding ExitThread starts, which must reach the thread's base.
// NB: a forced unwind has no C++ object, so the reference its catch binds
// is null by design; UBSan's null check is off for this one function.
__attribute__((no_sanitize("null"))) DWORD RunThreadFunction(ThreadStart& start) {
  try {
    return start.run();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "platform: thread %u ended by an exception: %s\n", GetCurrentThreadId(), error.what());
  } catch (...) {
    std::fprintf(stderr, "platform: thread %u ended by an exception\n", GetCurrentThreadId());
  }
  return platform::kThreadExceptionExitCode;
}

void* ThreadMain(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  start->object->Started(GetCurrentThreadId());
  DWORD exit_code = platform::kThreadExceptionExitCode;
  ThreadEnd end(*start, exit_code);
  exit_code = RunThreadFunction(*start);
  return nullptr;
}

// A stack never smaller than the system's default: on Windows the requested
// size only ever grows the default reservation.
bool ApplyStackSize(pthread_attr_t& attributes, SIZE_T requested) {
  std::size_t default_size = 0;
  if (pthread_attr_getstacksize(&attributes, &default_size) != 0) return false;
  if (requested <= default_size) return true;
  std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (requested > SIZE_MAX - page) return false;
  std::size_t size = (requested + page - 1) / page * page;
  return pthread_attr_setstacksize(&attributes, size) == 0;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { ok_ = pthread_attr_init(&attributes_) == 0; }
  ~ThreadAttributes() {
    if (ok_) pthread_attr_destroy(&attributes_);
  }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  bool ok() const { return ok_; }
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
  bool ok_ = false;
};

// Starts `run` on a new detached thread. Returns its handle, or null with
// the last error set; the error code is also returned for the CRT forms,
// which report errno instead.
HANDLE StartThread(std::function<DWORD()> run, SIZE_T stack_size, bool close_at_end, DWORD* thread_id,
                   int* error) noexcept {
  *error = 0;
  try {
    ThreadAttributes attributes;
    if (!attributes.ok() || pthread_attr_setdetachstate(attributes.get(), PTHREAD_CREATE_DETACHED) != 0 ||
        !ApplyStackSize(*attributes.get(), stack_size)) {
      *error = EINVAL;
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    auto start = std::make_unique<ThreadStart>();
    start->object = object;
    start->run = std::move(run);
    HANDLE handle = InsertHandle(object);
    if (close_at_end) start->close_at_end = handle;

    pthread_t thread{};
    if (int rc = pthread_create(&thread, attributes.get(), ThreadMain, start.get()); rc != 0) {
      CloseHandle(handle);
      *error = rc;
      // EAGAIN here means "no resources for a thread", not a sharing clash.
      SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : Win32ErrorFromErrno(rc));
      return nullptr;
    }
    start.release();  // the thread owns it now
    DWORD id = object->AwaitStart();
    if (thread_id) *thread_id = id;
    return handle;
  } catch (const std::bad_alloc&) {
    *error = ENOMEM;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace
}  // namespace platform::internal

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                                      LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress || (dwCreationFlags & ~STACK_SIZE_PARAM_IS_A_RESERVATION) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int error = 0;
  return platform::internal::StartThread([=] { return lpStartAddress(lpParameter); }, dwStackSize, false,
                                         lpThreadId, &error);
}

extern "C" BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto thread = platform::LookupHandleAs<platform::internal::ThreadKernelObject>(hThread);
  if (!thread) return FALSE;
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpExitCode = thread->ExitCode().value_or(STILL_ACTIVE);
  return TRUE;
}

extern "C" DWORD WINAPI GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

extern "C" void WINAPI ExitThread(DWORD dwExitCode) {
  if (platform::internal::t_exit_code) *platform::internal::t_exit_code = dwExitCode;
  pthread_exit(nullptr);
}

extern "C" std::uintptr_t __cdecl _beginthreadex(void*, unsigned stack_size, unsigned(__stdcall* start_address)(void*),
                                                 void* arglist, unsigned initflag, unsigned* thrdaddr) {
  if (!start_address || initflag != 0) {
    errno = EINVAL;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int error = 0;
  DWORD id = 0;
  HANDLE handle = platform::internal::StartThread([=] { return static_cast<DWORD>(start_address(arglist)); },
                                                  stack_size, false, &id, &error);
  if (!handle) {
    errno = error;
    return 0;
  }
  if (thrdaddr) *thrdaddr = id;
  return reinterpret_cast<std::uintptr_t>(handle);
}

extern "C" std::uintptr_t __cdecl _beginthread(void(__cdecl* start_address)(void*), unsigned stack_size,
                                               void* arglist) {
  constexpr std::uintptr_t kFailed = static_cast<std::uintptr_t>(-1);
  if (!start_address) {
    errno = EINVAL;
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFailed;
  }
  int error = 0;
  HANDLE handle = platform::internal::StartThread(
      [=]() -> DWORD {
        start_address(arglist);
        return 0;
      },
      stack_size, true, nullptr, &error);
  if (!handle) {
    errno = error;
    return kFailed;
  }
  return reinterpret_cast<std::uintptr_t>(handle);
}
