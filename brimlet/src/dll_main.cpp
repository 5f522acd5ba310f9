#include "brimlet/brimlet.h"
#include "platform/kernel/module.h"

// The library keeps no state of its own at load: its instance is found from
// its own addresses when the log writer or LoadLibraryMyF needs it, and no
// thread notifications are wanted.
extern "C" BRIMLET_API BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
