// DEVMODEs as the spooler keeps them: the whole record, dmSize +
// dmDriverExtra bytes, as the spooler copies it on Windows.
#pragma once

#include <optional>
#include <vector>

#include "platform/spooler/devmode.h"

namespace platform::internal::spooler {

// The smallest dmSize taken: the record must at least reach dmFields, past
// the two size fields it is measured by.
inline constexpr WORD kMinDevModeSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

// A copy of the DEVMODE a caller passes: empty for null, nullopt for one
// whose dmSize is below kMinDevModeSize. The caller's record must hold
// dmSize + dmDriverExtra bytes, as Windows trusts it to.
std::optional<std::vector<BYTE>> CopyDevMode(const DEVMODEW* devmode);

}  // namespace platform::internal::spooler
