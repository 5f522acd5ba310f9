// Runs another program (a real peer such as tiffinfo) from an argument vector,
// never through a shell, and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace jaskel::testing {

struct ProgramResult {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// argv[0] is the program's path. Standard input is /dev/null.
ProgramResult RunProgram(const std::vector<std::string>& argv);

}  // namespace jaskel::testing
