// A value for each thread, kept in the module's own static storage.
//
// The modules built on the class library are loaded and freed by their
// callers. A module with thread-local storage that has been freed leaves
// every thread with a record of storage that is no longer mapped, which
// LeakSanitizer's scan of the threads trips over; so the class library keeps
// its per-thread values in a map by thread id, which goes with the module.
// A value lives until its thread forgets it or the module is freed; a new
// thread that gets an ended thread's id finds that thread's value, which is
// why only values that any thread may inherit are kept here.
#pragma once

#include <map>
#include <mutex>

#include "platform/kernel/thread.h"

namespace classlib_internal {

template <typename T>
class PerThread {
 public:
  // The calling thread's value, made on first use.
  T& Mine() {
    std::lock_guard guard(lock_);
    return values_[GetCurrentThreadId()];
  }
  // Ends the calling thread's value.
  void ForgetMine() {
    std::lock_guard guard(lock_);
    values_.erase(GetCurrentThreadId());
  }

 private:
  std::mutex lock_;
  std::map<DWORD, T> values_;
};

}  // namespace classlib_internal
