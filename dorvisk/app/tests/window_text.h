// A window's text, as the tests of the send dialog's windows read it back.
#pragma once

#include <cstddef>
#include <string>

#include "platform/user/window.h"

namespace dorvisk::testing {

inline std::u16string TextOf(HWND window) {
  WCHAR text[256] = {};
  const int length = GetWindowTextW(window, text, 256);
  return std::u16string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace dorvisk::testing
