// FindHandleOf, the typed look-up of handle_table.h.
#pragma once

#include "platform/base/last_error.h"

namespace platform::inet {

template <typename T>
std::shared_ptr<T> FindHandleOf(HINTERNET handle) {
  auto object = FindHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (!typed) SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  return typed;
}

}  // namespace platform::inet
