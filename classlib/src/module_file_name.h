// The file of a loaded module, for the start-up of libraries and programs.
#pragma once

#include "classlib/cstring.h"

namespace classlib_internal {

// The module's full path; empty when it cannot be had.
CStringW ModuleFileName(HINSTANCE module);

}  // namespace classlib_internal
