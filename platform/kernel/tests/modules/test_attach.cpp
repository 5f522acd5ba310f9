// TestAttach.so: a library whose DllMain records every call and agrees to load.
#include "dllmain_log.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  norvane_test::RecordDllMainCall("TestAttach", reason, instance, reserved);
  return TRUE;
}

extern "C" int TestAttachAnswer() { return 42; }
