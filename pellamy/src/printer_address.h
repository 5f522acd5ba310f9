// The device address behind a printer queue, worked out from the queue's
// port: a port of the standard TCP/IP port monitor answers it through the
// monitor's XCV channel ("IPAddress"); a port named "http://host..." or
// "\\server\share" gives it through its host or server part.
#pragma once

#include <string>

#include "pellamy/pellamy.h"

namespace pellamy {

// GetIPAddress: TRUE with the address in `address` and, when `kind` is
// given, the kind of port it came through (ADDRKIND_*). FALSE leaves the
// kind alone and the last error that of the failing call, or ERROR_SUCCESS
// when nothing failed but no port gave an address.
//
// A TCP/IP port matches the queue's port only by its whole name (letter
// case aside): a port whose name merely begins the queue's port name is
// another port.
BOOL GetIPAddress(HANDLE printer, std::u16string& address, WORD* kind);

}  // namespace pellamy
