// The one mapping of a caught exception to the Win32 code that an object
// keeps as its last error.
#pragma once

#include "classlib/exceptions.h"

namespace trennic {

inline constexpr DWORD kErrorBadArguments = 160;  // ERROR_BAD_ARGUMENTS: malformed input, refused arguments

// An internet exception: its error (13 when that is 0); a file exception:
// its system error (13 when 0 or none); a memory exception: 14; an invalid
// argument: 160; anything else: 13.
DWORD ErrorFromException(const CException* exception);

}  // namespace trennic
