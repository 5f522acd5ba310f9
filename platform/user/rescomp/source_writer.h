// Writing the compiled resources as a C++ source that registers them with
// the module it is built into, and the build's dependency file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "resource_script.h"

namespace rescomp {

// The source: each resource's bytes, a table of ResourceEntry and one static
// ResourceRegistration (platform/user/resource_table.h).
std::string ResourceSource(const std::vector<CompiledResource>& resources, const std::vector<std::filesystem::path>& texts);

// A make-style dependency line: the output depends on every input.
std::string DependencyFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs);

}  // namespace rescomp
