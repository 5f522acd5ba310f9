// The headless run's scripted user (user_script_parser.h): a program whose
// windows no display shows and no test reaches in-process (one started by
// another program) gets a person at its screen from a script file that the
// environment names. Only tests name one.
#pragma once

#include <string>

namespace platform::user::internal {

// The environment variable that names the script file.
inline constexpr char kUserScriptVariable[] = "NORVANE_USER_SCRIPT";

// When the variable names a script: reads it and puts its player in force
// as the view and the dialog user (where none is yet), for the rest of the
// process. The steps are then taken one at a time on the thread whose
// windows they name, each when that thread has handled all it had and its
// window and control exist, are shown and enabled. A script that cannot be
// read, a step whose control never gets ready, a program that outlives its
// finished script and one that ends with steps left end the program (exit
// code 3) with a line on standard error that says why. A step waits as long as the script's deadline for
// it; the program may run on that long after the last step.
void StartUserScriptIfNamed();

}  // namespace platform::user::internal
