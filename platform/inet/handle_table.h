// The process's open HINTERNET handles. WinInet keeps them process-wide, and
// so does this table: a handle made on one thread is closed on another.
#pragma once

#include <memory>

#include "internet_objects.h"

namespace platform::inet {

// OpenHandle gives `object` a new handle value (never one used before) and
// makes it findable; when `parent` is given, closing the parent closes it
// too. Null with ERROR_INVALID_HANDLE when the parent was closed meanwhile.
HINTERNET OpenHandle(const std::shared_ptr<InternetObject>& object, InternetObject* parent);

// FindHandle answers the open object of `handle`; null when none.
std::shared_ptr<InternetObject> FindHandle(HINTERNET handle);

// FindHandleOf answers the open object of `handle` when it is a `T`; null
// with the last error set (ERROR_INVALID_HANDLE, or
// ERROR_INTERNET_INCORRECT_HANDLE_TYPE for an object of another kind).
template <typename T>
std::shared_ptr<T> FindHandleOf(HINTERNET handle);

// CloseHandleTree closes `handle` and the handles made from it, children
// first: each leaves the table, runs OnClosed and sends
// INTERNET_STATUS_HANDLE_CLOSING. False when `handle` is not open.
bool CloseHandleTree(HINTERNET handle);

}  // namespace platform::inet

#include "handle_table_inl.h"
