// ChangeQueueDevMode: a queue's stored default DEVMODE changed in place, as
// the document property sheet stores it; the tests that need a setting the
// command line has no option for set it so.
#pragma once

#include <functional>

#include "caddow/settings_records.h"

namespace faxprint::testing {

// Reads the queue's default DEVMODE (which must be the driver's whole
// record), lets `change` edit it and stores it back; fails the test when any
// step fails.
void ChangeQueueDevMode(LPCWSTR queue, const std::function<void(DRVDEVMODE&)>& change);

}  // namespace faxprint::testing
