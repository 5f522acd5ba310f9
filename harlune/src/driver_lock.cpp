// The named driver mutex.
#include "driver_lock.h"

#include "platform/kernel/handle.h"
#include "platform/kernel/sync.h"

namespace harlune {

HANDLE CreateDriverMutex() { return CreateMutexW(nullptr, FALSE, kDriverMutexName); }

ScopedDriverLock::ScopedDriverLock() {
  mutex_ = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kDriverMutexName);
  if (mutex_ == nullptr) return;
  const DWORD wait = WaitForSingleObject(mutex_, INFINITE);
  owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

ScopedDriverLock::~ScopedDriverLock() {
  if (mutex_ == nullptr) return;
  if (owned_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

}  // namespace harlune
