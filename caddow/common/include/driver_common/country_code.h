// The country code of the user's locale (the number LOCALE_ICOUNTRY names),
// which every DEVMODE the driver builds carries in its private header.
//
// The platform layer does not answer locale queries, so the plug-in gives a
// reader once at load; the value is read again at every query and the last
// good value is kept when a read fails. Until a read succeeds the code is -1.
#pragma once

#include <optional>

#include "platform/base/types.h"

namespace driver_common {

// A reader answers the code, or nothing when it cannot be read.
using CountryCodeReader = std::optional<LONG> (*)();

void SetCountryCodeReader(CountryCodeReader reader);

// GetCountryCode reads the code afresh; -1 until a read has succeeded.
LONG GetCountryCode();

namespace testing {
void ResetCountryCodeForTesting();
}  // namespace testing

}  // namespace driver_common
