// Module load and unload: the plug-in's one lock, its module handle, the
// localized paper names and the country code of the user's locale.
#include <limits>
#include <optional>

#include "driver_common/country_code.h"
#include "driver_common/paper_names.h"
#include "module_state.h"
#include "platform/base/locale.h"
#include "platform/kernel/module.h"

namespace caddow {
namespace {

std::optional<LONG> ReadLocaleCountryCode() {
  int size = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0);
  if (size <= 0 || size > 16) return std::nullopt;
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, size) <= 0) return std::nullopt;
  // The code comes from the machine's settings; one that does not fit the
  // header's LONG is no country code.
  LONG value = 0;
  for (const WCHAR* c = text; *c != u'\0'; ++c) {
    if (*c < u'0' || *c > u'9') return std::nullopt;
    LONG digit = *c - u'0';
    if (value > (std::numeric_limits<LONG>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace
}  // namespace caddow

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      caddow::InitializeModuleLock();
      caddow::SetModuleHandle(module);
      driver_common::SetCountryCodeReader(&caddow::ReadLocaleCountryCode);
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
