// The library's message box of an error it cannot go on from.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace pellamy {

// Text 10011 and text 10016 formatted with `code`, one per line, with an OK
// button; the caption is the library's application title (its file name
// without extension).
void ShowFatalErrorBox(HWND owner, DWORD code);

}  // namespace pellamy
