// TestResources.so: a library of resources only, as a profile's resource
// library is; its resources come from test_resources.restext. The one export
// lets a test see that the handle LoadLibraryW gave is the module's.
#include "platform/kernel/module.h"

namespace {
int g_own_marker = 0;  // an address inside this library
}

extern "C" __attribute__((visibility("default"))) HMODULE TestResourcesOwnModule() {
  return platform::GetModuleOfAddress(&g_own_marker);
}
