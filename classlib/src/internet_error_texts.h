// The message texts of the HTTP layer's WinInet error codes. The platform
// keeps no message table of its own for them, so the class library holds
// them, as the one reader of them is CInternetException::GetErrorMessage.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace classlib_internal {

// The text of a WinInet error code; empty for a code the layer never
// reports (system codes among them), which has no text here.
std::u16string_view InternetErrorText(DWORD error);

}  // namespace classlib_internal
