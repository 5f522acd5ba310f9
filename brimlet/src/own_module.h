// The library's own file, which the log writer and LoadLibraryMyF start from.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace brimlet {

// The library's own module (the file that holds this code).
HMODULE OwnModule();
// Its full path; empty when it cannot be read.
std::u16string OwnModulePath();
// The full path of the running program's executable.
std::u16string ProgramPath();

namespace testing {
// Makes OwnModulePath answer `path` (empty: the real one again), so a test can
// put the library "in" a folder of its own: the log folder and the libraries
// LoadLibraryMyF loads are found beside it.
void SetOwnModulePathForTesting(const std::u16string& path);
}  // namespace testing

}  // namespace brimlet
