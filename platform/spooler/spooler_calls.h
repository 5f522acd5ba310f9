// What every spooler call does at its edge: run its work in one transaction
// on this machine's spooler.db, and turn a Win32 code into the call's result.
#pragma once

#include "platform/base/last_error.h"
#include "spooler_store.h"

namespace platform::internal::spooler {

enum class Access { kRead, kWrite };

// Runs `body(Store&)` (returning a Win32 code) inside one transaction and
// commits it when the body succeeded; a failed body rolls back.
template <typename Body>
DWORD WithStore(Access access, Body&& body) {
  Store* store = nullptr;
  if (DWORD code = Store::ForCurrentMachine(&store); code != ERROR_SUCCESS) return code;
  Transaction transaction(*store);
  DWORD begun = access == Access::kWrite ? transaction.BeginWrite() : transaction.BeginRead();
  if (begun != ERROR_SUCCESS) return begun;
  if (DWORD code = body(*store); code != ERROR_SUCCESS) return code;
  return transaction.Commit();
}

// FALSE with `code` as the last error.
inline BOOL FailWith(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// TRUE for ERROR_SUCCESS, else FALSE with the code as the last error.
inline BOOL ResultOf(DWORD code) { return code == ERROR_SUCCESS ? TRUE : FailWith(code); }

}  // namespace platform::internal::spooler
