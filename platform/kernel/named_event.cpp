// Events, named or not.
//
// The shared state is two words and no lock: `signalled`, and a wake-up
// sequence number that waiters sleep on with a futex. SetEvent stores the
// signal, bumps the sequence and wakes every sleeper; each waiter re-checks
// and, for an automatic-reset event, claims the signal with one
// compare-and-swap, so exactly one of them gets through. A waiter reads the
// sequence before its last look at `signalled`, so a SetEvent in between
// changes the word and the futex wait returns at once instead of sleeping
// through it. No lock means a process killed anywhere leaves nothing held.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include "futex.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/sync.h"
#include "sync_object.h"
#include "wait_deadline.h"

namespace platform::internal {
namespace {

struct EventBody {
  std::atomic<std::uint32_t> signalled;
  std::atomic<std::uint32_t> wake_sequence;
  std::uint32_t manual_reset;  // fixed at creation
};
static_assert(sizeof(EventBody) <= kSyncBodyCapacity);

class EventState final : public SyncObject {
 public:
  EventState(bool manual_reset = false, bool initially_signalled = false)
      : manual_reset_(manual_reset), initially_signalled_(initially_signalled) {}

  SyncObjectKind kind() const override { return SyncObjectKind::kEvent; }

  void InitialiseBody(void* memory) noexcept override {
    auto* body = new (memory) EventBody;
    body->signalled.store(initially_signalled_ ? 1 : 0);
    body->wake_sequence.store(0);
    body->manual_reset = manual_reset_ ? 1 : 0;
  }

  DWORD Wait(DWORD timeout_ms) {
    EventBody& body = Body();
    WaitDeadline deadline(timeout_ms);
    for (;;) {
      if (TryPass(body)) return WAIT_OBJECT_0;
      std::uint32_t sequence = body.wake_sequence.load();
      if (TryPass(body)) return WAIT_OBJECT_0;
      if (deadline.Passed()) return WAIT_TIMEOUT;
      FutexWait(body.wake_sequence, sequence, deadline);
    }
  }

  void Set() {
    EventBody& body = Body();
    body.signalled.store(1);
    body.wake_sequence.fetch_add(1);
    // Everyone, even for an automatic-reset event: a waiter woken alone might
    // be the one whose time-out just ran out, and the signal would sit unseen.
    FutexWakeAll(body.wake_sequence);
  }

  void Reset() { Body().signalled.store(0); }

 private:
  EventBody& Body() const { return *std::launder(static_cast<EventBody*>(body())); }

  static bool TryPass(EventBody& body) {
    if (body.manual_reset) return body.signalled.load() != 0;
    std::uint32_t expected = 1;
    return body.signalled.compare_exchange_strong(expected, 0);
  }

  const bool manual_reset_;
  const bool initially_signalled_;
};

class EventHandle final : public KernelObject {
 public:
  EventHandle(std::shared_ptr<EventState> state, DWORD access) : state_(std::move(state)), access_(access) {}

  DWORD Wait(DWORD timeout_ms) override {
    if (!(access_ & SYNCHRONIZE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
    return state_->Wait(timeout_ms);
  }

  // SetEvent and ResetEvent need EVENT_MODIFY_STATE.
  BOOL Modify(bool signal) {
    if (!(access_ & EVENT_MODIFY_STATE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    signal ? state_->Set() : state_->Reset();
    return TRUE;
  }

 private:
  std::shared_ptr<EventState> state_;
  DWORD access_;
};

HANDLE OpenEventHandle(LPCWSTR name, bool create, bool manual_reset, bool initially_signalled, DWORD access) noexcept {
  try {
    return OpenSyncHandle<EventState, EventHandle>(
        name, create, std::make_shared<EventState>(manual_reset, initially_signalled), access);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL ModifyEvent(HANDLE event, bool signal) {
  auto handle = LookupHandleAs<EventHandle>(event);
  if (!handle) return FALSE;
  return handle->Modify(signal);
}

}  // namespace
}  // namespace platform::internal

extern "C" HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  return platform::internal::OpenEventHandle(lpName, true, bManualReset != FALSE, bInitialState != FALSE,
                                             EVENT_ALL_ACCESS);
}

extern "C" HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!*lpName) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // an unnamed event cannot be opened
    return nullptr;
  }
  return platform::internal::OpenEventHandle(lpName, false, false, false, dwDesiredAccess);
}

extern "C" BOOL WINAPI SetEvent(HANDLE hEvent) { return platform::internal::ModifyEvent(hEvent, true); }

extern "C" BOOL WINAPI ResetEvent(HANDLE hEvent) { return platform::internal::ModifyEvent(hEvent, false); }
