// The messages of the combo box and the progress bar that the device fetch
// sends to the send dialog's controls. The window core has no such controls
// yet, so the codes live here, in the program's own namespace, until it does.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_messages.h"

namespace dorvisk {

inline constexpr UINT kComboInsertString = 0x014A;  // CB_INSERTSTRING
inline constexpr UINT kComboResetContent = 0x014B;  // CB_RESETCONTENT
inline constexpr UINT kProgressSetRange = WM_USER + 1;  // PBM_SETRANGE
inline constexpr UINT kProgressSetPos = WM_USER + 2;    // PBM_SETPOS
inline constexpr UINT kProgressGetPos = WM_USER + 8;    // PBM_GETPOS

}  // namespace dorvisk
