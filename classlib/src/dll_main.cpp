// The DllMain of a shared library written on the class library: it runs the
// application object's start-up and end (classlib/win_app.h). The library
// lists DllMain among its exports.
#include "classlib/win_app.h"

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  return AfxDllMain(hInstance, dwReason);
}
