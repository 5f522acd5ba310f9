// OutputDebugString: text for a debugger.
//
// There is no debugger to attach here; the text goes where NORVANE_DEBUG_OUTPUT
// says: "stderr", or the path of a file it is appended to (UTF-8). Unset, the
// text is dropped, as on Windows when no debugger listens.
#pragma once

#include <functional>
#include <string_view>

#include "platform/base/types.h"

extern "C" {
void WINAPI OutputDebugStringW(LPCWSTR text);
void WINAPI OutputDebugStringA(LPCSTR text);
}

namespace platform::testing {
// Sends every debugger text to `sink` instead (an empty function restores the environment's choice).
void SetDebugOutputSinkForTesting(std::function<void(std::u16string_view)> sink);
}  // namespace platform::testing
