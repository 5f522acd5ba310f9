// Runs another program (a real peer such as tiffinfo, or one of our own
// programs) from an argument vector, never through a shell, and collects what
// it printed.
#pragma once

#include <string>
#include <vector>

namespace platform::testing {

struct ProgramResult {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// argv[0] is the program: a path, or a bare name looked up on PATH as the
// shell would, so that tools the system installs need not be found first.
// Standard input is /dev/null.
ProgramResult RunProgram(const std::vector<std::string>& argv);

}  // namespace platform::testing
