#include "classlib/ole_init.h"

#include <atomic>

namespace {
std::atomic<bool> g_ole_initialized{false};
}  // namespace

BOOL AfxOleInit() {
  g_ole_initialized.store(true);
  return TRUE;
}

void AfxEnableControlContainer() {}

BOOL AfxOleIsInitialized() { return g_ole_initialized.load() ? TRUE : FALSE; }
