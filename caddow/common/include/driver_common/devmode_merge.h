// Merging an application's DEVMODE into the driver's, field by field as its
// dmFields says.
#pragma once

#include "caddow/settings_records.h"

namespace driver_common {

// MergeDevMode brings `input` into `output` for a document-property call
// with mode flags `mode` (DM_IN_BUFFER, DM_IN_PROMPT, ...). It does nothing
// unless both records are given, the input has the driver's exact size
// (dmSize 220, dmDriverExtra 4876), the output has the driver's layout, and
// DM_IN_BUFFER is set.
//
// Standard fields travel only where the input's dmFields says so, each
// setting its bit in the output; the merge recognizes only 400 and 600 dpi
// (and their -2, -3 codes), anything else is 200. When the input carries the
// private size marker, its private header and carried blocks follow, with
// the duplex rules of the remote-session mode. With DM_IN_PROMPT the input's
// own private fields are brought in line with its standard ones first, so
// that the property pages show them. Always TRUE.
BOOL MergeDevMode(DWORD mode, DRVDEVMODE* output, DRVDEVMODE* input);

// The duplex rules of the remote-session mode, applied to one DEVMODE: from
// the orientation and dmDuplex they set the duplex flag and turn the binding
// edge (or, with booklet, the binding position).
void ApplyRemoteDuplexRules(DRVDEVMODE& devmode);

}  // namespace driver_common
