// The machine's three identifier numbers: the middle of every local
// account's SID (S-1-5-21-<a>-<b>-<c>-<rid>).
//
// They are made once per machine root and kept with the rest of the
// machine's state in the spooler's database. The spooler, which owns that
// database, defines this call; the security service only asks for them.
#pragma once

#include <array>

#include "platform/base/types.h"

namespace platform::internal::security {

// The three numbers, or the Win32 code of why the database could not be read.
DWORD ReadMachineNumbers(std::array<DWORD, 3>* numbers);

}  // namespace platform::internal::security
