// faxadmin's commands: what "Add Printer" and the printer folder do on a
// Windows machine, for the machine root of NORVANE_ROOT.
#pragma once

#include <string>
#include <vector>

namespace faxadmin {

using Arguments = std::vector<std::string>;

// Each command answers the program's exit code and writes its errors to
// standard error.
int InstallDriver(const Arguments& arguments);
int AddPort(const Arguments& arguments);
int AddQueue(const Arguments& arguments);
int DeleteQueue(const Arguments& arguments);
int List(const Arguments& arguments);
// The driver's device sheet, and its document sheet on the queue's defaults.
int Properties(const Arguments& arguments);
int DocumentDefaults(const Arguments& arguments);
// The device login of a queue (its authentication dialogs); exit code 3
// when the user cancels it.
int Login(const Arguments& arguments);


}  // namespace faxadmin
