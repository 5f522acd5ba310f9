// Mutexes, named or not.
//
// The mutex is a robust, recursive, process-shared pthread mutex in the
// object's memory, and owning the Windows mutex is holding that pthread
// mutex. The kernel keeps each thread's list of robust mutexes it holds: when
// the thread or its whole process ends, the kernel marks them and the next
// locker gets EOWNERDEAD, which is WAIT_ABANDONED with ownership.
//
// NB: that list runs through the mutex memory itself (glibc links the held
// mutexes together), so the memory must stay mapped while a thread of this
// process owns the mutex, even if every handle is closed: the owner pins the
// object until it releases the last level.
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "sync_object.h"
#include "wait_deadline.h"

namespace platform::internal {
namespace {

static_assert(sizeof(pthread_mutex_t) <= kSyncBodyCapacity);

class MutexState final : public SyncObject {
 public:
  explicit MutexState(bool initial_owner = false) : initial_owner_(initial_owner) {}

  SyncObjectKind kind() const override { return SyncObjectKind::kMutex; }

  void InitialiseBody(void* body) noexcept override {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(static_cast<pthread_mutex_t*>(body), &attributes);
    pthread_mutexattr_destroy(&attributes);
    // Taken before anyone else can see the object, so no other process can
    // slip in between creation and initial ownership.
    if (initial_owner_ && pthread_mutex_lock(mutex()) == 0) NoteAcquired();
  }

  // Waits for ownership: WAIT_OBJECT_0, WAIT_ABANDONED (the previous owner
  // died holding it; the caller owns it now), WAIT_TIMEOUT or WAIT_FAILED.
  DWORD Acquire(DWORD timeout_ms) {
    int rc;
    if (timeout_ms == INFINITE) {
      rc = pthread_mutex_lock(mutex());
    } else if (timeout_ms == 0) {
      rc = pthread_mutex_trylock(mutex());
    } else {
      WaitDeadline deadline(timeout_ms);
      rc = pthread_mutex_clocklock(mutex(), CLOCK_MONOTONIC, &deadline.at());
    }
    switch (rc) {
      case 0:
        NoteAcquired();
        return WAIT_OBJECT_0;
      case EOWNERDEAD:
        pthread_mutex_consistent(mutex());
        // The dead owner's levels died with it; this is the first level. Its
        // pin (if it was a thread of this process) passes to the new owner.
        depth_ = 0;
        NoteAcquired();
        return WAIT_ABANDONED;
      case EBUSY:
      case ETIMEDOUT:
        return WAIT_TIMEOUT;
      default:
        SetLastErrorFromErrno(rc);
        return WAIT_FAILED;
    }
  }

  BOOL Release() {
    const DWORD self = GetCurrentThreadId();
    if (owner_.load() != self) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    std::shared_ptr<SyncObject> unpinned;
    if (--depth_ == 0) {
      owner_.store(0);
      unpinned = std::move(pin_);  // dropped after the unlock, never before
    }
    if (pthread_mutex_unlock(mutex()) != 0) {
      // Only a thread that reuses the id of an owner that died gets here.
      if (depth_++ == 0) {
        owner_.store(self);
        pin_ = std::move(unpinned);
      }
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    return TRUE;
  }

 private:
  pthread_mutex_t* mutex() const { return static_cast<pthread_mutex_t*>(body()); }

  // Runs with the pthread mutex held: depth_ and pin_ belong to the owner.
  void NoteAcquired() noexcept {
    if (depth_++ == 0) {
      pin_ = shared_from_this();
      owner_.store(GetCurrentThreadId());
    }
  }

  const bool initial_owner_;
  // The owning thread of this process (0: none here); other threads only
  // compare it with their own id.
  std::atomic<DWORD> owner_{0};
  std::uint32_t depth_ = 0;
  std::shared_ptr<SyncObject> pin_;
};

class MutexHandle final : public KernelObject {
 public:
  MutexHandle(std::shared_ptr<MutexState> state, DWORD access) : state_(std::move(state)), access_(access) {}

  DWORD Wait(DWORD timeout_ms) override {
    if (!(access_ & SYNCHRONIZE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
    return state_->Acquire(timeout_ms);
  }

  MutexState& state() { return *state_; }

 private:
  std::shared_ptr<MutexState> state_;
  DWORD access_;
};

// Create (or, with `create` false, open) the mutex `name` and return a new
// handle to it; null with the last error set.
HANDLE OpenMutexHandle(LPCWSTR name, bool create, bool initial_owner, DWORD access) noexcept {
  try {
    return OpenSyncHandle<MutexState, MutexHandle>(name, create, std::make_shared<MutexState>(initial_owner), access);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace
}  // namespace platform::internal

extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  return platform::internal::OpenMutexHandle(lpName, true, bInitialOwner != FALSE, MUTEX_ALL_ACCESS);
}

extern "C" HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!*lpName) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // an unnamed mutex cannot be opened
    return nullptr;
  }
  return platform::internal::OpenMutexHandle(lpName, false, false, dwDesiredAccess);
}

extern "C" BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto handle = platform::LookupHandleAs<platform::internal::MutexHandle>(hMutex);
  if (!handle) return FALSE;
  return handle->state().Release();
}
