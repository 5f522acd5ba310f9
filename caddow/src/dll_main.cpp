// Module load and unload: the plug-in's one lock, its module handle, the
// localized paper names and the country code of the user's locale.
#include "country_code.h"
#include "driver_common/country_code.h"
#include "driver_common/paper_names.h"
#include "module_state.h"
#include "platform/kernel/module.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      caddow::InitializeModuleLock();
      caddow::SetModuleHandle(module);
      caddow::InstallCountryCodeReader();
      driver_common::LoadPaperNames();
      driver_common::GetCountryCode();
      break;
    case DLL_PROCESS_DETACH:
      caddow::DeleteModuleLock();
      break;
    default:
      break;
  }
  return TRUE;
}
