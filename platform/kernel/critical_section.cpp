// Critical sections: a plain mutex with an owner and a recursion count kept
// beside it, built in the caller's CRITICAL_SECTION storage.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace {

struct CriticalSectionState {
  std::mutex lock;
  // Read by every thread that enters, written only by the holder.
  std::atomic<DWORD> owner{0};
  std::uint32_t recursion = 0;
  std::uint32_t spin_count = 0;
};
static_assert(sizeof(CriticalSectionState) <= sizeof(CRITICAL_SECTION::opaque));
static_assert(alignof(CriticalSectionState) <= alignof(CRITICAL_SECTION));

// The high bit asked Windows to preallocate the wait event; the low 24 bits
// are the spin count.
constexpr DWORD kSpinCountMask = 0x00FFFFFF;

CriticalSectionState& StateOf(LPCRITICAL_SECTION section) {
  return *std::launder(reinterpret_cast<CriticalSectionState*>(section->opaque));
}

void TakeOwnership(CriticalSectionState& state, DWORD self) {
  state.owner.store(self, std::memory_order_relaxed);
  state.recursion = 1;
}

}  // namespace

extern "C" BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count) {
  if (!section) return FALSE;
  auto* state = new (section->opaque) CriticalSectionState;
  state->spin_count = spin_count & kSpinCountMask;
  return TRUE;
}

extern "C" void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  InitializeCriticalSectionAndSpinCount(section, 0);
}

extern "C" void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  CriticalSectionState& state = StateOf(section);
  DWORD self = GetCurrentThreadId();
  // Only the holder can have stored its own id, so a relaxed read suffices.
  if (state.owner.load(std::memory_order_relaxed) == self) {
    ++state.recursion;
    return;
  }
  for (std::uint32_t i = 0; i < state.spin_count; ++i) {
    if (state.lock.try_lock()) return TakeOwnership(state, self);
  }
  state.lock.lock();
  TakeOwnership(state, self);
}

extern "C" BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return FALSE;
  CriticalSectionState& state = StateOf(section);
  DWORD self = GetCurrentThreadId();
  if (state.owner.load(std::memory_order_relaxed) == self) {
    ++state.recursion;
    return TRUE;
  }
  if (!state.lock.try_lock()) return FALSE;
  TakeOwnership(state, self);
  return TRUE;
}

extern "C" void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  CriticalSectionState& state = StateOf(section);
  // NB: Windows corrupts the section when a thread leaves one it does not
  // hold; here that Leave is ignored, so the holder keeps its lock.
  if (state.owner.load(std::memory_order_relaxed) != GetCurrentThreadId()) return;
  if (--state.recursion > 0) return;
  state.owner.store(0, std::memory_order_relaxed);
  state.lock.unlock();
}

extern "C" void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  StateOf(section).~CriticalSectionState();
}
