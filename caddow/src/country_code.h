// The country code of the user's locale, as the plug-in reads it for the
// DEVMODE header and the pages' regional defaults.
#pragma once

#include <optional>

#include "platform/base/types.h"

namespace caddow {

// ReadLocaleCountryCode asks the locale for LOCALE_ICOUNTRY and takes its
// decimal value; nothing when it cannot be read or is no number that fits a
// LONG (the code comes from the machine's settings, which nobody checks).
std::optional<LONG> ReadLocaleCountryCode();

// Makes ReadLocaleCountryCode the reader behind GetCountryCode.
void InstallCountryCodeReader();

}  // namespace caddow
