// The Vantor.ini keys the rendering plug-in reads itself (the keys every
// plug-in reads go through driver_common/driver_config.h). Vantor.ini lies
// beside the plug-in; every read goes to the file afresh.
#pragma once

#include <span>

#include "pdev.h"
#include "platform/base/types.h"

namespace harlune {

// One key: its section, its name and the value a missing key stands for.
struct HarluneIniKey {
  const char16_t* section;
  const char16_t* key;
  INT default_value;
};

// The keys, in one table that the readers below and the tests share.
enum class HarluneKey : int {
  kBrushColorReductionMethod = 0,
  kBrushColorReductionThreshold,
  kGraphicEnhanceModeTransparent,
  kGraphicEnhanceModeRop,
  kDriverNupPjlCommandSend,
  kPrinterRotatePjlCommandSend,
  kTransmitResultCount,
  kSleepValue,
  kSlowSpeed,
  kUiOther,
  kNoBlankPaperOutMode,
  kLandscapeBacksideReverse,
};
std::span<const HarluneIniKey> HarluneIniKeys();

// ReadHarluneIniValue reads one key of the table as an unsigned number.
UINT ReadHarluneIniValue(HarluneKey key);

// ReadRegEntrySettings reads the four [RegEntry] values the drawing hooks
// keep in the PDEV (the two brush values are 16-bit fields).
RegEntrySettings ReadRegEntrySettings();

// ReadSheetSwitches reads the keys that shape the sheets handed over: blank
// back sides, turned landscape backs and the values the page record carries.
SheetSwitches ReadSheetSwitches();

}  // namespace harlune
