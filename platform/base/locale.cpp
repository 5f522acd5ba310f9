// The user's locale: GetUserDefaultLCID and GetLocaleInfoW on machine.ini's
// country and win.ini's measurement system.
#include "platform/base/locale.h"

#include <optional>
#include <string>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/profile.h"
#include "platform/base/unicode.h"

namespace platform {
namespace {

using internal::GuardExport;

// Countries and the identifier of their main locale. A country code is the
// telephone one Windows' LOCALE_ICOUNTRY gives, so the lookup runs on it.
struct CountryLocale {
  UINT country_code;
  LCID lcid;
};
constexpr CountryLocale kCountryLocales[] = {
    {1, 0x0409},    // United States, en-US
    {2, 0x1009},    // Canada, en-CA
    {7, 0x0419},    // Russia, ru-RU
    {31, 0x0413},   // Netherlands, nl-NL
    {33, 0x040C},   // France, fr-FR
    {34, 0x0C0A},   // Spain, es-ES
    {39, 0x0410},   // Italy, it-IT
    {44, 0x0809},   // United Kingdom, en-GB
    {49, 0x0407},   // Germany, de-DE
    {55, 0x0416},   // Brazil, pt-BR
    {61, 0x0C09},   // Australia, en-AU
    {81, 0x0411},   // Japan, ja-JP
    {82, 0x0412},   // Korea, ko-KR
    {86, 0x0804},   // China, zh-CN
    {852, 0x0C04},  // Hong Kong, zh-HK
    {886, 0x0404},  // Taiwan, zh-TW
};

// win.ini's [intl] iMeasure: 0 metric, 1 US.
constexpr UINT kMetric = 0;
constexpr UINT kUnitedStatesMeasure = 1;

LCID LocaleOfCountry(UINT country_code) {
  for (const CountryLocale& entry : kCountryLocales) {
    if (entry.country_code == country_code) return entry.lcid;
  }
  return LOCALE_CUSTOM_DEFAULT;
}

LCID MachineLocale() { return LocaleOfCountry(ReadMachineSettings().country_code); }

// The locale identifiers that mean this machine's one locale.
bool IsMachineLocale(LCID locale) {
  return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == MachineLocale();
}

UINT MeasurementSystem() {
  UINT measure = GetProfileIntW(u"intl", u"iMeasure", static_cast<INT>(kUnitedStatesMeasure));
  // win.ini holds 0 or 1; anything else is read as the default.
  return measure == kMetric ? kMetric : kUnitedStatesMeasure;
}

// The text of one setting; nullopt for a setting that is not kept here.
std::optional<std::u16string> LocaleSetting(LCTYPE type) {
  switch (type) {
    case LOCALE_ICOUNTRY: return Utf8ToUtf16(std::to_string(ReadMachineSettings().country_code));
    case LOCALE_IMEASURE: return Utf8ToUtf16(std::to_string(MeasurementSystem()));
    default: return std::nullopt;
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

extern "C" {

LCID WINAPI GetUserDefaultLCID() { return GuardExport(LOCALE_CUSTOM_DEFAULT, [] { return MachineLocale(); }); }

int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  if (cchData < 0 || (!lpLCData && cchData != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardExport(0, [&]() -> int {
    if (!IsMachineLocale(Locale)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::optional<std::u16string> text = LocaleSetting(LCType);
    if (!text) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    const int needed = static_cast<int>(text->size() + 1);
    if (cchData == 0) return needed;
    if (cchData < needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    text->copy(lpLCData, text->size());
    lpLCData[text->size()] = 0;
    return needed;
  });
}

}  // extern "C"
