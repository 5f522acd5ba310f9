// Module load and unload: the plug-in's one lock, its module handle, its text
// sources, the localized paper names and the country code of the user's
// locale.
#include "country_code.h"
#include "driver_common/country_code.h"
#include "driver_common/paper_names.h"
#include "module_state.h"
#include "paper_names.h"
#include "platform/kernel/module.h"
#include "text_sources.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      caddow::InitializeModuleLock();
      caddow::SetModuleHandle(module);
      caddow::OpenTextSources(module);
      caddow::InstallHelperTextLookup();
      caddow::InstallCountryCodeReader();
      driver_common::LoadPaperNames();
      driver_common::GetCountryCode();
      break;
    case DLL_PROCESS_DETACH:
      caddow::RemoveHelperTextLookup();
      caddow::CloseTextSources();
      caddow::DeleteModuleLock();
      break;
    default:
      break;
  }
  return TRUE;
}
