// The library's own folder and the libraries it loads from there.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace pellamy {

// The folder of the library's own file with its final separator; empty when
// the module's file name cannot be had or is longer than 260 characters.
std::u16string ModuleFolder();

// Loads `file_name` ("Trennic.dll", "Fennor.dll") from the library's own
// folder, and when it is not there by its bare name. A bare name is found by
// the platform's search only: a library already loaded, the folder of the
// calling module and the driver folder, never the current directory.
HMODULE LoadBesideModule(std::u16string_view file_name);

}  // namespace pellamy
