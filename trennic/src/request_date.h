// The Date header of a request and the date key of its document, both from
// one reading of the clock: the device derives the key that opens the
// encrypted texts from the Date header, so the two must name the same
// second.
#pragma once

#include "classlib/cstring.h"
#include "platform/base/types.h"

namespace trennic {

struct RequestDate {
  CStringA header;  // "%a, %d %b %Y %H:%M:%S GMT" (RFC 9110's IMF-fixdate), English names
  CStringA key;     // "%S%H%m%Y%d%M": second, hour, month, year, day, minute; 14 digits
};

// Both texts of the UTC time `utc`.
RequestDate RequestDateOf(const SYSTEMTIME& utc);

}  // namespace trennic
