#include "brimlet/utilities.h"
#include "platform/base/memory.h"

extern "C" LPVOID WINAPI kMemAlloc(SIZE_T size) { return GlobalAlloc(GPTR, size); }

extern "C" void WINAPI kMemFree(LPVOID* pointer) {
  if (!pointer || !*pointer) return;
  GlobalFree(*pointer);
  *pointer = nullptr;
}
