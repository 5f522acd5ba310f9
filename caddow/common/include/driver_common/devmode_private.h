// Where a DEVMODE's private part is, and which of its blocks travel.
//
// A DEVMODE the driver is handed may come from anywhere: an application, the
// spooler, another driver's version. The driver's private part is read only
// when the record is exactly the driver's own layout: dmSize 220 (the
// standard part this driver writes) and dmDriverExtra of at least 4876. Any
// other standard size is not searched for a private part at offset dmSize;
// such a DEVMODE carries no private part for the driver and validation sends
// it to be rebuilt. So nothing behind dmSize + dmDriverExtra is ever read.
#pragma once

#include "caddow/settings_records.h"

namespace driver_common {

// True when `devmode` holds the driver's private part in place (dmSize 220,
// dmDriverExtra 4876 or more). Only dmSize and dmDriverExtra are read.
bool HasDriverLayout(const DEVMODEW& devmode);

// The record as the driver's own, or null when it does not have that layout.
DRVDEVMODE* AsDriverDevMode(DEVMODEW* devmode);
const DRVDEVMODE* AsDriverDevMode(const DEVMODEW* devmode);

// True when the private part carries its size marker (4876); a private part
// without it is ignored.
inline bool HasPrivateMarker(const DRVDEVMODE& devmode) { return devmode.PrivateSize == kDriverExtraSize; }

// Copies the settings groups that the conversions carry (every group from
// settings offset 40 on except the finishing block) from one block image to
// the other.
void CopyCarriedGroups(DRVBLOCKS& to, const DRVBLOCKS& from);

// Copies one group from one block image to the other.
void CopyGroup(DRVBLOCKS& to, const DRVBLOCKS& from, SettingsGroup group);

}  // namespace driver_common
