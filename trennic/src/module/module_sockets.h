// Windows Sockets for the library: started once by the table's SocketInit
// and ended with the module, as the class library's socket start-up does for
// a module that asks for it.
#pragma once

#include "platform/base/types.h"

namespace trennic {

// Starts Windows Sockets version 1.1 the first time; later calls answer
// TRUE without starting again. FALSE when the platform refuses the version.
BOOL StartModuleSockets();
// Ends the start-up of StartModuleSockets, when there was one.
void EndModuleSockets();

}  // namespace trennic
