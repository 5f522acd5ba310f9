#include "pipe_read_bound.h"

#include "platform/kernel/handle.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace harlune {

PipeReadBound::PipeReadBound(HANDLE pipe, HANDLE stop, DWORD limit_ms)
    : pipe_(pipe), stop_(stop), limit_ms_(limit_ms), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (done_ != nullptr) thread_ = CreateThread(nullptr, 0, &PipeReadBound::Watch, this, 0, nullptr);
  // Without the watch the reads may not wait at all.
  if (thread_ == nullptr) CloseHandle(pipe_);
}

PipeReadBound::~PipeReadBound() {
  if (thread_ != nullptr) {
    SetEvent(done_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (done_ != nullptr) CloseHandle(done_);
}

DWORD WINAPI PipeReadBound::Watch(LPVOID argument) {
  auto* self = static_cast<PipeReadBound*>(argument);
  const HANDLE objects[2] = {self->done_, self->stop_};
  const DWORD count = self->stop_ != nullptr ? 2 : 1;
  if (WaitForMultipleObjects(count, objects, FALSE, self->limit_ms_) != WAIT_OBJECT_0) CloseHandle(self->pipe_);
  return 0;
}

}  // namespace harlune
