// AddTestQueue: a fax queue on a driver without configuration library (so
// no printer events run), in the current machine root; the tests' printers
// and the printer-data fuzz target make their queue with it.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace driver_common::test {

// The queue's handle, opened with full access; null with the last error.
HANDLE AddTestQueue(std::u16string name, std::u16string port = u"FILE:");

}  // namespace driver_common::test
