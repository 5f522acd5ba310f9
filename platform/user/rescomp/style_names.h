// The names a resource text may use for style bits and version constants.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/types.h"

namespace rescomp {

// The value of a name (WS_CHILD, BS_AUTOCHECKBOX, VFT_DLL ...), or nullopt.
std::optional<DWORD> ValueOfName(std::string_view name);

}  // namespace rescomp
