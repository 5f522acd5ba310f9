#include "spooler_write_failure.h"

#include <cstdint>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

namespace platform::internal::spooler {
namespace {

struct WriteFailure {
  std::mutex lock;
  DWORD error = ERROR_SUCCESS;  // ERROR_SUCCESS: off
  std::uint64_t allowed = 0;
  std::uint64_t written = 0;
  bool tripped = false;
};

WriteFailure& State() {
  static WriteFailure state;
  return state;
}

}  // namespace

DWORD CheckWriteFailure(DWORD bytes) {
  WriteFailure& state = State();
  std::lock_guard guard(state.lock);
  if (state.error == ERROR_SUCCESS) return ERROR_SUCCESS;
  if (!state.tripped && state.written + bytes <= state.allowed) {
    state.written += bytes;
    return ERROR_SUCCESS;
  }
  state.tripped = true;
  return state.error;
}

}  // namespace platform::internal::spooler

namespace platform {

void SetWritePrinterFailureForTesting(DWORD after_bytes, DWORD error) {
  auto& state = internal::spooler::State();
  std::lock_guard guard(state.lock);
  state.error = error;
  state.allowed = after_bytes;
  state.written = 0;
  state.tripped = false;
}

}  // namespace platform
