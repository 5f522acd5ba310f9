// TestExports.so: a library without DllMain that exports by ordinal, asks for
// its own module, and loads libraries itself (so that the search starts in its
// folder). It links libplatform, whose exports GetProcAddress must not find
// through it.
#include "platform/kernel/module.h"

namespace {
int g_own_marker = 0;  // an address inside this library
}

extern "C" int ExportFirst() { return 1; }
extern "C" int ExportSecond() { return 2; }

// Ordinal 9 names an export the library does not have.
extern "C" const NorvaneOrdinalEntry NorvaneOrdinals[] = {
    {1, "ExportFirst"}, {7, "ExportSecond"}, {9, "ExportMissing"}, {0, nullptr}};

extern "C" HMODULE TestExportsOwnModule() { return platform::GetModuleOfAddress(&g_own_marker); }

extern "C" HMODULE TestExportsLoad(LPCWSTR name) {
  HMODULE module = LoadLibraryW(name);
  // Keeps the call a real call: a tail call would make our caller the caller.
  asm volatile("" ::: "memory");
  return module;
}
