// Kernel handles: files, mutexes, events, threads and processes.
//
// Each kernel object is a C++ object owned by the layer's handle table. A
// HANDLE is a table index (a multiple of 4, as on Windows, never reused while
// the process runs), so a stale or foreign handle is told apart from a live
// one and answered with ERROR_INVALID_HANDLE instead of being dereferenced.
// The table holds shared owners: a thread still waiting on an object keeps it
// alive while another thread closes the handle.
#pragma once

#include <memory>

#include "platform/base/types.h"

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Waits until the object is signalled or `timeout_ms` passes (INFINITE waits
  // for ever). Returns WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED or
  // WAIT_FAILED (with the last error set). Objects that cannot be waited on
  // keep this default, which fails with ERROR_INVALID_HANDLE.
  virtual DWORD Wait(DWORD timeout_ms);
  // Called when the last handle to the object is closed, before the table
  // drops its owner. Returns FALSE with the last error set when closing fails.
  virtual BOOL Close() { return TRUE; }
};

// Puts an object into the table and returns its new handle.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a live handle, or null (last error ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object behind a live handle when it is of kind T, else null with
// ERROR_INVALID_HANDLE.
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
  if (!object) LookupHandle(nullptr);  // sets ERROR_INVALID_HANDLE
  return object;
}

}  // namespace platform

extern "C" {
// Closes a kernel handle of any kind. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not (or no longer) in the table.
BOOL WINAPI CloseHandle(HANDLE handle);
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD timeout_ms);
}
