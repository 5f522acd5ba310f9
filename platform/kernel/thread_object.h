// What GetExitCodeThread asks of a thread handle: threads of this process and
// the main thread of a child process both answer it.
#pragma once

#include <optional>

#include "platform/kernel/handle.h"

namespace platform::internal {

class ThreadKernelObject : public KernelObject {
 public:
  // The thread's exit code once it has ended; nullopt while it runs.
  virtual std::optional<DWORD> ExitCode() = 0;
};

}  // namespace platform::internal
