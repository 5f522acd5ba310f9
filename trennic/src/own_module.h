// The library's own file: the log file and the password codec are found
// beside it.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace trennic {

// The module that holds this code (Trennic.so, or a test program that links
// the library's objects).
HMODULE OwnModule();
// Its full path; empty when it cannot be read.
std::u16string OwnModulePath();

namespace testing {
// Makes OwnModulePath answer `path` (empty: the real one again), so that a
// test can put the library "in" a folder of its own.
void SetOwnModulePathForTesting(const std::u16string& path);
}  // namespace testing

}  // namespace trennic
