// A window's text, as the tests of the send dialog's windows read it back.
#pragma once

#include <cstddef>
#include <string>

#include "platform/user/window.h"

namespace dorvisk::testing {

inline std::u16string TextOf(HWND window) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

}  // namespace dorvisk::testing
