// Turning a module's resource script into resources in Windows' byte
// layouts (platform/user/resource_layouts.h).
#pragma once

#include <vector>

#include "resource_script.h"

namespace rescomp {

// Every resource of the script: string blocks, dialog templates, bitmaps,
// icon images with their directories, the version block. Reads the image
// files (their paths join script.inputs); throws ScriptError for a fault in
// one.
std::vector<CompiledResource> CompileResources(ResourceScript& script);

}  // namespace rescomp
