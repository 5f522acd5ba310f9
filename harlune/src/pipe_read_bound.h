// A bound on the reads of one pipe connection: a peer that connects and
// then neither writes nor closes cannot hold its reader for ever.
#pragma once

#include "platform/base/types.h"

namespace harlune {

// While it lives, closes `pipe` as soon as `stop` (a process or other
// waitable object, or null) is signalled or `limit_ms` pass, so that a read
// blocked on the pipe returns as failed. The pipe stays the caller's: its
// own close afterwards is harmless, since handles are never reused.
class PipeReadBound {
 public:
  PipeReadBound(HANDLE pipe, HANDLE stop, DWORD limit_ms);
  ~PipeReadBound();
  PipeReadBound(const PipeReadBound&) = delete;
  PipeReadBound& operator=(const PipeReadBound&) = delete;

 private:
  static DWORD WINAPI Watch(LPVOID self);

  HANDLE pipe_;
  HANDLE stop_;
  DWORD limit_ms_;
  HANDLE done_ = nullptr;
  HANDLE thread_ = nullptr;
};

}  // namespace harlune
