// Futex waits on a 32-bit word that several processes may map.
//
// Events wait on a futex rather than on a process-shared condition variable:
// a process killed while it waits on a futex leaves nothing behind, while a
// killed waiter can leave a glibc condition variable's group counts raised
// for ever and hang the next signaller.
#pragma once

#include <atomic>
#include <cstdint>

#include "wait_deadline.h"

namespace platform::internal {

static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel waits on the word inside the atomic");

// Sleeps while `*word` still holds `expected`, until woken, interrupted or the
// deadline passes. Callers re-check their condition after every return.
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const WaitDeadline& deadline);

// Wakes every thread of every process sleeping on `word`.
void FutexWakeAll(std::atomic<std::uint32_t>& word);

}  // namespace platform::internal
