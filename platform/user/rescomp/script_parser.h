// Reading a resource text (README.md) into the script of a module.
#pragma once

#include <filesystem>

#include "resource_script.h"

namespace rescomp {

// Reads one text file and adds what it states to `script`. Throws
// ScriptError ("file:line: ...") for the first fault.
void ParseResourceText(const std::filesystem::path& file, ResourceScript& script);

}  // namespace rescomp
