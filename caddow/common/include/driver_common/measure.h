// The Windows regional measurement setting, which chooses the driver's
// defaults: Letter and inch units in the US system, A4 and millimetres else.
#pragma once

#include "platform/base/types.h"

namespace driver_common {

// IsUSMeasure is TRUE when the user's profile value iMeasure of section intl
// is 1 (its default, so a machine without the setting counts as US). Read
// afresh at each call.
BOOL IsUSMeasure();

}  // namespace driver_common
