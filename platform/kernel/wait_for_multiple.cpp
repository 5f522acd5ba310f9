// WaitForMultipleObjects, for "any one of these".
//
// The objects sit on unrelated kernel mechanisms (robust pthread mutexes,
// futexes in shared files, thread condition variables, pidfds), with no one
// thing to sleep on for all of them, so this wait polls: it tries every
// object without blocking, in index order, and naps between rounds. The nap
// starts at 1 ms and doubles up to 10 ms, which bounds how late a wake-up
// can come. Trying in index order gives Windows' answer: the lowest index
// that is signalled, and only that object is acquired.
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/kernel/sync.h"
#include "wait_deadline.h"

namespace {

constexpr int kFirstNapMs = 1;
constexpr int kLongestNapMs = 10;

// Real time, never the testing clock: the objects belong to the real world.
void Nap(int ms) {
  timespec duration{0, static_cast<long>(ms) * 1'000'000};
  ::nanosleep(&duration, nullptr);
}

}  // namespace

extern "C" DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (bWaitAll) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<platform::KernelObject>> objects;
  try {
    objects.reserve(nCount);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return WAIT_FAILED;
  }
  for (DWORD i = 0; i < nCount; ++i) {
    auto object = platform::LookupHandle(lpHandles[i]);
    if (!object) return WAIT_FAILED;  // ERROR_INVALID_HANDLE
    objects.push_back(std::move(object));
  }

  platform::internal::WaitDeadline deadline(dwMilliseconds);
  int nap_ms = kFirstNapMs;
  for (;;) {
    for (DWORD i = 0; i < nCount; ++i) {
      DWORD result = objects[i]->Wait(0);
      if (result == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
      if (result == WAIT_ABANDONED) return WAIT_ABANDONED_0 + i;
      if (result != WAIT_TIMEOUT) return result;  // WAIT_FAILED, last error set
    }
    int left_ms = deadline.RemainingMs();
    if (left_ms == 0) return WAIT_TIMEOUT;
    Nap(left_ms < 0 ? nap_ms : std::min(nap_ms, left_ms));
    nap_ms = std::min(nap_ms * 2, kLongestNapMs);
  }
}
