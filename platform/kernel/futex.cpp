#include "futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace platform::internal {

// The shared (not FUTEX_PRIVATE) forms: the word may sit in a file mapping
// that other processes wait on. FUTEX_WAIT_BITSET takes an absolute
// CLOCK_MONOTONIC deadline, so a spurious wake-up needs no new arithmetic.
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const WaitDeadline& deadline) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_BITSET, expected,
            deadline.infinite() ? nullptr : &deadline.at(), nullptr, FUTEX_BITSET_MATCH_ANY);
}

void FutexWakeAll(std::atomic<std::uint32_t>& word) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace platform::internal
