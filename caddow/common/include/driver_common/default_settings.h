// The settings record of a fresh queue, and the groups of defaults the
// property pages put back one at a time.
#pragma once

#include "caddow/settings_records.h"

namespace driver_common {

// SetDefaultSettings zeroes all 4888 bytes and writes the defaults: header
// (paper row by IsUSMeasure, source 0, portrait, one copy, 200 dpi, code A
// index 1), then the layout, N-up and binding, and finishing groups below,
// toner save 0, the device options zeroed with the option value 16, the fax
// and user blocks zeroed, own HTTP port off with port 80.
void SetDefaultSettings(DRVSETTINGS& settings);

// The three groups of defaults, each leaving every other field alone. The
// Paper page's default button uses the layout group alone.
//   layout:    copies 1 (both fields), paper row and document size by the
//              regional measurement, paper size -1 with its flag 0, portrait
//              (both fields), no fit, zoom 1000, source 0 (both fields),
//              plain paper, 200 dpi (both fields), graphic enhanced mode off,
//              cover sheet off with its source 6
//   N-up:      settings 136..215 zeroed, binding edge 1, margin unit by the
//              regional measurement
//   finishing: sort, collate, rotate sort, shift and output tray 0; staple
//              off at position 1, punch off with kind 1, both flags by the
//              regional measurement
void SetDefaultLayoutGroup(DRVSETTINGS& settings);
void SetDefaultNupBindingGroup(DRVSETTINGS& settings);
void SetDefaultFinishingGroup(DRVSETTINGS& settings);

}  // namespace driver_common
