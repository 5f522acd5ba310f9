// The named driver mutex.
#include "driver_lock.h"

#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/kernel/sync.h"

namespace harlune {

std::u16string DriverMutexName() {
  std::u16string name = kDriverMutexName;
  name += u'_';
  std::u16string digits;
  for (DWORD id = GetCurrentProcessId(); id != 0 || digits.empty(); id /= 10) {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + id % 10));
  }
  return name + digits;
}

HANDLE CreateDriverMutex() { return CreateMutexW(nullptr, FALSE, DriverMutexName().c_str()); }

ScopedDriverLock::ScopedDriverLock() {
  mutex_ = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, DriverMutexName().c_str());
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
