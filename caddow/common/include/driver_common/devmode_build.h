// Building a DEVMODE from settings and reading settings back from one.
#pragma once

#include <cstddef>

#include "caddow/settings_records.h"

namespace driver_common {

// The device name every DEVMODE of the driver carries.
inline constexpr char16_t kDefaultDeviceName[] = u"Norvane Printer";

// The dmFields of a DEVMODE the driver writes: orientation, paper size,
// copies, default source, print quality, duplex, form name.
inline constexpr DWORD kDriverDevModeFields = 0x11703;

// SetDevModePublic fills the standard part and the private header of
// `devmode` (not its shared blocks): the device name cut to its field,
// versions 0x401/0x400, sizes 220/4876, kDriverDevModeFields, the paper of
// `paper_row` (the default row when it is outside the table) with its
// localized name as dmFormName, the bin code of `source_index` (15 above 7),
// the resolution row (row 0 when outside the table), colour, duplex and
// TrueType option 1, dmICMMethod 1, everything else behind dmFormName 0;
// then codes A and B from their indexes, the collate and private flags, the
// user's country code and the size marker.
void SetDevModePublic(DRVDEVMODE& devmode, LPCWSTR device_name, LONG paper_row, LONG source_index, BOOL landscape,
                      LONG copies, BOOL collate, LONG resolution_index, LONG code_a_index, LONG code_b_index,
                      BOOL private_flag);

// DevModeFromSettings writes a complete DRVDEVMODE (all 5096 bytes). With
// settings: first the settings' second paper code and second orientation
// are made equal to their document size and orientation, then the carried
// groups go to +208, the finishing block stays zero, and the standard part
// comes from the settings header (paper row only while the paper names are
// loaded, else the default row; source capped at 8, copies clamped to 1..99,
// resolution index 3 and above -> 0, code A index 3 and above -> 1, code B
// index 2 and above -> 0). Without settings: the standard part from the
// defaults and zero private blocks.
void DevModeFromSettings(DRVDEVMODE& devmode, DRVSETTINGS* settings);
// The same DEVMODE from settings the caller holds read-only (the rendering
// plug-in's copy): the DEVMODE's second paper code and orientation follow the
// document size and orientation, the settings stay as they are.
void DevModeFromSettings(DRVDEVMODE& devmode, const DRVSETTINGS* settings);
inline void DevModeFromSettings(DRVDEVMODE& devmode, std::nullptr_t) {
  DevModeFromSettings(devmode, static_cast<const DRVSETTINGS*>(nullptr));
}

// SettingsFromDevMode fills the settings header from the standard part
// (paper row, source index, landscape, copies, collate, private flag,
// resolution index). When the DEVMODE has the driver's layout and its size
// marker, it also takes codes A and B, stores GetNotBlankPaperPrinting into
// the DEVMODE's skip-blank-pages field and copies the carried groups into the
// settings; the finishing block is never copied. A DEVMODE without the
// driver's layout gives collate from dmCollate and private flag 0. A DEVMODE
// whose dmSize is below 220 changes nothing (FALSE).
BOOL SettingsFromDevMode(DRVDEVMODE& devmode, DRVSETTINGS& settings);

}  // namespace driver_common
