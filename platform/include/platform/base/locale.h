// The user's locale: its identifier, and the two regional settings the
// driver reads (the country code and the measurement system).
//
// There is one locale on this machine, the user's and the system's alike.
// Its country is machine.ini's [Machine] CountryCode (default 81, Japan, to
// go with the default ANSI code page 932); its measurement system is win.ini's
// [intl] iMeasure (0 metric, 1 US; default 1), which the user may change.
#pragma once

#include "platform/base/types.h"
#include "platform/base/wide_string.h"

using LCTYPE = DWORD;

// The locale identifier GetUserDefaultLCID gives for a country that has no
// identifier of its own here.
inline constexpr LCID LOCALE_CUSTOM_DEFAULT = 0x0C00;

// The settings GetLocaleInfoW answers.
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x00000005;
inline constexpr LCTYPE LOCALE_IMEASURE = 0x0000000D;

extern "C" {

// The locale identifier of the machine's country (0x0411 for 81 Japan,
// 0x0409 for 1 United States ...), LOCALE_CUSTOM_DEFAULT for a country
// without one.
LCID WINAPI GetUserDefaultLCID();

// Writes one setting as text: LOCALE_ICOUNTRY the country code in decimal
// ("81"), LOCALE_IMEASURE "0" or "1". Locale is LOCALE_USER_DEFAULT,
// LOCALE_SYSTEM_DEFAULT or the identifier GetUserDefaultLCID gives. The
// result counts the terminator; with cchData 0 it is the size needed and
// nothing is written. 0 on failure: ERROR_INSUFFICIENT_BUFFER (buffer too
// short; nothing written), ERROR_INVALID_FLAGS (another LCType),
// ERROR_INVALID_PARAMETER (another locale, a negative cchData, or a null
// buffer with a size).
int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);

}  // extern "C"
