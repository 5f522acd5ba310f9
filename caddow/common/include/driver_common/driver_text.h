// The plug-in's text lookup, as the common helpers see it.
//
// The helpers need a few localized texts (paper names for dmFormName, the
// printer data and the capability lists) but do not own the plug-in's text
// sources (language file, resource library, string table). The module that
// links them gives its lookup once, at load; without one every text is empty.
// The lookup is process-wide state of the module, kept here only.
#pragma once

#include <span>

#include "platform/base/types.h"

namespace driver_common {

// A lookup answers the text of a string id, or null / empty when it has none.
// The pointer need only stay valid until the next lookup (the plug-in's
// lookup hands out one shared buffer).
using DriverTextLookup = LPCWSTR (*)(UINT string_id);

// SetDriverTextLookup installs the module's lookup (null: none).
void SetDriverTextLookup(DriverTextLookup lookup);

// LookupDriverText copies the text of `string_id` into `out`, cut after a
// whole character so that the terminator fits; empty when there is no lookup
// or no text. Returns the length copied.
std::size_t LookupDriverText(UINT string_id, std::span<WCHAR> out);

}  // namespace driver_common
