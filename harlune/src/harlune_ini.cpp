// The plug-in's own Vantor.ini keys.
#include "harlune_ini.h"

#include <string>

#include "driver_common/driver_config.h"
#include "platform/base/profile.h"

namespace harlune {

namespace {

// clang-format off
constexpr HarluneIniKey kKeys[] = {
  {u"RegEntry", u"BrushColorReductionMethod", 0},
  {u"RegEntry", u"BrushColorReductionThreshold", 0},
  {u"RegEntry", u"GraphicEnhanceModeTransparent", 0},
  {u"RegEntry", u"GraphicEnhanceModeRop", 0xCCCC},
  {u"RegEntry", u"DriverNupPJLCommandSend", 0},
  {u"RegEntry", u"PrinterRotatePJLCommandSend", 0},
  {u"OptionalFunction", u"TransmitResultCount", 0},
  {u"SLEEP", u"VALUE", 3000},
  {u"UI", u"SlowSpeed", 0},
  {u"UI", u"Other", 0},
  {u"Paper", u"NoBlankPaperOutMode", 0},
  {u"LandscapeBacksideReverse", u"Enable", 0},
};
// clang-format on
static_assert(std::size(kKeys) == static_cast<std::size_t>(HarluneKey::kLandscapeBacksideReverse) + 1);

}  // namespace

std::span<const HarluneIniKey> HarluneIniKeys() { return kKeys; }

UINT ReadHarluneIniValue(HarluneKey key) {
  const HarluneIniKey& entry = kKeys[static_cast<std::size_t>(key)];
  const std::u16string ini = driver_common::ModuleDirPath(driver_common::kDriverIniName);
  return GetPrivateProfileIntW(entry.section, entry.key, entry.default_value, ini.c_str());
}

RegEntrySettings ReadRegEntrySettings() {
  RegEntrySettings values;
  values.brush_color_reduction_method = static_cast<WORD>(ReadHarluneIniValue(HarluneKey::kBrushColorReductionMethod));
  values.brush_color_reduction_threshold =
      static_cast<WORD>(ReadHarluneIniValue(HarluneKey::kBrushColorReductionThreshold));
  values.graphic_enhance_mode_transparent = ReadHarluneIniValue(HarluneKey::kGraphicEnhanceModeTransparent);
  values.graphic_enhance_mode_rop = ReadHarluneIniValue(HarluneKey::kGraphicEnhanceModeRop);
  return values;
}

SheetSwitches ReadSheetSwitches() {
  SheetSwitches switches;
  switches.no_blank_paper_out_mode = static_cast<LONG>(ReadHarluneIniValue(HarluneKey::kNoBlankPaperOutMode));
  switches.landscape_backside_reverse = ReadHarluneIniValue(HarluneKey::kLandscapeBacksideReverse) != 0;
  switches.slow_speed_ui = static_cast<LONG>(ReadHarluneIniValue(HarluneKey::kSlowSpeed));
  switches.driver_nup_send = static_cast<LONG>(ReadHarluneIniValue(HarluneKey::kDriverNupPjlCommandSend));
  switches.printer_rotate_send = static_cast<LONG>(ReadHarluneIniValue(HarluneKey::kPrinterRotatePjlCommandSend));
  return switches;
}

}  // namespace harlune
