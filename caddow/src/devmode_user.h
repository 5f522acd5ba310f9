// The user block of a DEVMODE and the printer-wide parts of the settings, as
// the property sheets bring them in line with the queue.
#pragma once

#include "caddow/settings_records.h"
#include "platform/base/types.h"

namespace caddow {

// Brings the DEVMODE's user block in line with the queue: the registered
// user of the queue's port, else the authentication library's user; a queue
// the library does not support keeps no user. TRUE when the block changed;
// FALSE with the seal's last error (and the block as it was) when the
// registered user's password cannot be kept in the block.
BOOL RefreshDevModeUser(LPCWSTR printer_name, DRVDEVMODE& devmode);

// Direction 1 (opening the document sheet): the given settings take the
// queue's device options and HTTP port. Direction 0 (applying the device
// sheet): the given settings become the queue's, keeping their own device
// options and HTTP port.
void SyncSettingsWithPrinter(DRVSETTINGS& settings, LPCWSTR printer_name, HANDLE printer, int direction);

}  // namespace caddow
