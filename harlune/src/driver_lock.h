// The driver lock: the named mutex "MUTEX_GDI" that serialises the
// life-cycle hooks of every PDEV of a process.
//
// The lock guards the process's own job state, so it is the process's own:
// its name carries the process id. A lock shared by every process of the
// logon would let the spooler side, which holds it while DrvStartDoc waits
// for the send dialog, block the application whose watch thread and hooks
// that dialog needs, and the other way round.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace harlune {

inline constexpr char16_t kDriverMutexName[] = u"MUTEX_GDI";

// "MUTEX_GDI" and this process's id.
std::u16string DriverMutexName();

// CreateDriverMutex makes the mutex (not owned) when the driver is enabled;
// the handle stays in DRVJOBSTATE until the driver is disabled.
HANDLE CreateDriverMutex();

// ScopedDriverLock opens the mutex by name and waits for it without a
// time-out; it releases the mutex and closes its own handle on every return
// path. Without the mutex (the driver was not enabled) the hook runs
// unlocked, as the wait on a handle that could not be opened returns at once.
class ScopedDriverLock {
 public:
  ScopedDriverLock();
  ~ScopedDriverLock();
  ScopedDriverLock(const ScopedDriverLock&) = delete;
  ScopedDriverLock& operator=(const ScopedDriverLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

}  // namespace harlune
