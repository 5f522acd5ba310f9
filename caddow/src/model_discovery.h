// DiscoverModel: whether the device behind a queue's port supports the
// extended fax functions, decided once per port.
//
// The device's SNMP description is compared with the model list of
// Vantor.ini ([OptionalFunction] IsSystemVersion6); the result and the port
// it belongs to become the queue's printer data OptionalFunction (REG_DWORD,
// 0 or 1) and ConfiguratedPort (REG_SZ). While ConfiguratedPort names the
// queue's port the device is not asked again; a device that cannot be
// reached (no address, no SNMP answer, a description of 128 characters or
// more) gets OptionalFunction 0 all the same, so it is not asked again until
// the queue moves to another port.
//
// Runs on the thread of the printer event (initialization and cache
// refresh) or of the property sheet, and writes the printer data without a
// lock. A queue whose PRINTER_INFO_2 cannot be read or has no port is left
// alone.
#pragma once

#include "platform/base/types.h"

namespace caddow {

void DiscoverModel(HANDLE printer);

}  // namespace caddow
