// What the device simulator was asked, read from the folder its --requests
// option names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pellamy::testing {

// The CGIs asked, in order ("Authenticate.cgi" ...).
std::vector<std::string> CgisCalled(const std::filesystem::path& requests);

}  // namespace pellamy::testing
