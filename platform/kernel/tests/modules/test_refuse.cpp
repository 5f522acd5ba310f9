// TestRefuse.so: a library whose DllMain refuses to attach, as a library does
// when a component it needs is missing.
#include "dllmain_log.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  norvane_test::RecordDllMainCall("TestRefuse", reason, instance, reserved);
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
