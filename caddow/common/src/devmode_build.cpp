#include "driver_common/devmode_build.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "driver_common/code_maps.h"
#include "driver_common/country_code.h"
#include "driver_common/devmode_private.h"
#include "driver_common/driver_config.h"
#include "driver_common/paper_names.h"
#include "driver_common/paper_tables.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"

namespace driver_common {
namespace {

constexpr WORD kDriverVersion = 0x400;

template <std::size_t N>
void CopyField(WCHAR (&field)[N], std::u16string_view text) {
  std::memset(field, 0, sizeof field);
  platform::CopyTruncated(std::span<WCHAR>(field), text);
}

// A paper-name slot up to its terminator (a full slot without one counts whole).
std::u16string_view SlotText(const WCHAR (&slot)[kPaperNameChars]) {
  return {slot, static_cast<std::size_t>(std::find(slot, slot + kPaperNameChars, u'\0') - slot)};
}

}  // namespace

void SetDevModePublic(DRVDEVMODE& devmode, LPCWSTR device_name, LONG paper_row, LONG source_index, BOOL landscape,
                      LONG copies, BOOL collate, LONG resolution_index, LONG code_a_index, LONG code_b_index,
                      BOOL private_flag) {
  const std::size_t row = paper_row >= 0 && static_cast<std::size_t>(paper_row) < kPaperCount
                              ? static_cast<std::size_t>(paper_row)
                              : DefaultPaperRow();
  const std::size_t resolution =
      resolution_index >= 0 && static_cast<std::size_t>(resolution_index) < kResolutionCount
          ? static_cast<std::size_t>(resolution_index)
          : 0;
  const PAPERTABLEROW& paper = PaperTable[row];
  DEVMODEW& dm = devmode.dm;

  // The whole standard part is written: what is not named below is 0.
  std::memset(&dm, 0, sizeof dm);
  CopyField(dm.dmDeviceName, platform::WideView(device_name));
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = kDriverVersion;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = kDriverExtraSize;
  dm.dmFields = kDriverDevModeFields;

  dm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  dm.dmPaperSize = paper.DmPaper;
  if (paper.DmPaper >= DMPAPER_USER) {
    // A user-sized paper states its sheet; no row of the table is one today.
    const PAPERSIZEENTRY& entry = landscape ? paper.Landscape : paper.Portrait;
    dm.dmPaperWidth = entry.WidthMm10;
    dm.dmPaperLength = entry.LengthMm10;
  }
  CopyField(dm.dmFormName, SlotText(GetPaperNames().Name[row]));
  dm.dmCopies = static_cast<SHORT>(copies);
  dm.dmScale = 100;
  dm.dmDefaultSource = static_cast<SHORT>(IndexToCode(kIndexKindBin, source_index));

  dm.dmPrintQuality = ResolutionTable[resolution].PrintQuality;
  dm.dmYResolution = ResolutionTable[resolution].YResolution;
  dm.dmLogPixels = ResolutionTable[resolution].LogPixels;
  dm.dmColor = DMCOLOR_MONOCHROME;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmTTOption = DMTT_BITMAP;
  dm.dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  dm.dmICMMethod = DMICMMETHOD_NONE;

  devmode.Reserved220 = 0;
  devmode.CodeA = IndexToCode(kIndexKindCodeA, code_a_index);
  devmode.CodeB = IndexToCode(kIndexKindCodeB, code_b_index);
  devmode.Collate = collate ? 1 : 0;
  devmode.PrivateFlag = private_flag ? 1 : 0;
  devmode.CountryCode = GetCountryCode();
  devmode.PrivateSize = kDriverExtraSize;
}

void DevModeFromSettings(DRVDEVMODE& devmode, DRVSETTINGS* settings) {
  if (settings != nullptr) {
    settings->Blocks.SecondPaperCode = settings->Blocks.DocumentSize;
    settings->Blocks.SecondOrientation = settings->Blocks.Orientation;
  }
  DevModeFromSettings(devmode, static_cast<const DRVSETTINGS*>(settings));
}

void DevModeFromSettings(DRVDEVMODE& devmode, const DRVSETTINGS* settings) {
  std::memset(&devmode, 0, sizeof devmode);
  if (!settings) {
    SetDevModePublic(devmode, kDefaultDeviceName, static_cast<LONG>(DefaultPaperRow()), 0, FALSE, 1, FALSE, 0, 1, 0,
                     FALSE);
    return;
  }
  const DRVSETTINGS& s = *settings;
  CopyCarriedGroups(devmode.Blocks, s.Blocks);
  devmode.Blocks.SecondPaperCode = s.Blocks.DocumentSize;
  devmode.Blocks.SecondOrientation = s.Blocks.Orientation;

  const LONG paper_row = PaperNamesLoaded() ? s.PaperIndex : static_cast<LONG>(DefaultPaperRow());
  SetDevModePublic(devmode, kDefaultDeviceName, paper_row, std::min<LONG>(s.SourceIndex, 8), s.Landscape == 1,
                   std::clamp<LONG>(s.Copies, 1, 99), s.Collate == 1, s.ResolutionIndex >= 3 ? 0 : s.ResolutionIndex,
                   s.CodeAIndex >= 3 ? 1 : s.CodeAIndex, s.CodeBIndex >= 2 ? 0 : s.CodeBIndex, s.PrivateFlag == 1);
}

BOOL SettingsFromDevMode(DRVDEVMODE& devmode, DRVSETTINGS& settings) {
  const DEVMODEW& dm = devmode.dm;
  if (dm.dmSize < sizeof(DEVMODEW)) return FALSE;
  settings.PaperIndex = CodeToIndex(kCodeKindPaper, dm.dmPaperSize);
  settings.SourceIndex = CodeToIndex(kCodeKindSource, dm.dmDefaultSource);
  settings.Landscape = dm.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
  settings.Copies = dm.dmCopies;
  settings.ResolutionIndex = CodeToIndex(kCodeKindResolution, dm.dmPrintQuality);

  if (!HasDriverLayout(dm)) {
    // No private header to read: the standard part stands in for it.
    settings.Collate = dm.dmCollate == DMCOLLATE_TRUE ? 1 : 0;
    settings.PrivateFlag = 0;
    return TRUE;
  }
  settings.Collate = devmode.Collate != 0 ? 1 : 0;
  settings.PrivateFlag = devmode.PrivateFlag != 0 ? 1 : 0;
  if (!HasPrivateMarker(devmode)) return TRUE;

  settings.CodeAIndex = CodeToIndex(kCodeKindCodeA, devmode.CodeA);
  settings.CodeBIndex = CodeToIndex(kCodeKindCodeB, devmode.CodeB);
  devmode.Blocks.SkipBlankPages = GetNotBlankPaperPrinting();
  CopyCarriedGroups(settings.Blocks, devmode.Blocks);
  return TRUE;
}

}  // namespace driver_common
