#include "driver_common/default_settings.h"

#include <cstring>

#include "driver_common/code_maps.h"
#include "driver_common/measure.h"
#include "driver_common/paper_tables.h"

namespace driver_common {

void SetDefaultLayoutGroup(DRVSETTINGS& settings) {
  DRVBLOCKS& b = settings.Blocks;
  const LONG paper_code = DefaultPaperCode();
  settings.Copies = 1;
  b.Copies = 1;
  settings.PaperIndex = static_cast<LONG>(GetPaperIndex(paper_code));
  b.DocumentSize = paper_code;
  b.PaperSize = -1;
  b.PaperSizeFlag = 0;
  b.Orientation = DMORIENT_PORTRAIT;
  settings.Landscape = 0;
  b.FitToPaper = 0;
  b.Zoom = 1000;
  settings.SourceIndex = 0;
  b.PaperSource = 0;
  b.MediaType = 0;
  settings.ResolutionIndex = 0;
  b.Resolution = 0;
  b.GraphicEnhanced = 0;
  b.CoverSheet = 0;
  b.CoverSheetSource = 6;
}

void SetDefaultNupBindingGroup(DRVSETTINGS& settings) {
  auto* bytes = reinterpret_cast<BYTE*>(&settings);
  std::memset(bytes + kNupBindingGroup.first, 0, kNupBindingGroup.end - kNupBindingGroup.first);
  settings.Blocks.BindingEdge = 1;
  settings.Blocks.MarginUnit = IsUSMeasure();
}

void SetDefaultFinishingGroup(DRVSETTINGS& settings) {
  DRVBLOCKS& b = settings.Blocks;
  const BOOL us = IsUSMeasure();
  b.Sort = 0;
  settings.Collate = 0;
  b.RotateSort = 0;
  b.ShiftOutput = 0;
  b.OutputTray = 0;
  b.Staple = 0;
  b.StaplePosition = 1;
  b.StapleFlag = us;
  b.Punch = 0;
  b.PunchKind = 1;
  b.PunchFlag = us;
}

void SetDefaultSettings(DRVSETTINGS& settings) {
  std::memset(&settings, 0, sizeof settings);
  settings.PaperIndex = static_cast<LONG>(DefaultPaperRow());
  settings.SourceIndex = 0;
  settings.Landscape = 0;
  settings.Copies = 1;
  settings.Collate = 0;
  settings.ResolutionIndex = 0;
  settings.CodeAIndex = 1;
  settings.CodeBIndex = 0;
  settings.PrivateFlag = 0;

  SetDefaultLayoutGroup(settings);
  SetDefaultNupBindingGroup(settings);
  SetDefaultFinishingGroup(settings);

  // The rest of a fresh record is zero already; these are the non-zero ones.
  settings.Blocks.OptionValue = 16;
  settings.Blocks.UseHttpPort = 0;
  settings.Blocks.HttpPort = 80;
}

}  // namespace driver_common
