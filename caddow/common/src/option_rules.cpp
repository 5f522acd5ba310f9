// The rules that bring the settings back into a combination the device
// accepts after one of them changed.
#include <cstring>

#include "driver_common/paper_tables.h"
#include "driver_common/option_rules.h"

namespace caddow {
namespace {

constexpr LONG kCoverSourceDefault = 6;

// Runs `rule` and answers whether it changed any byte of the record.
template <typename Rule>
BOOL ReportsChange(DRVSETTINGS& settings, Rule rule) {
  const DRVSETTINGS before = settings;
  rule(settings.Blocks);
  return std::memcmp(&before, &settings, sizeof settings) != 0 ? TRUE : FALSE;
}

bool PaperSizeChosen(const DRVBLOCKS& b) { return b.PaperSize != -1; }

// Puts the default paper in place of the output paper.
void SetOutputPaperToDefault(DRVSETTINGS& settings) {
  DRVBLOCKS& b = settings.Blocks;
  LONG& paper = b.PaperSizeFlag == 1 && b.PaperSize != -1 ? b.PaperSize : b.DocumentSize;
  paper = DefaultPaperCodeForRules();
}

void StapleOffAtDefault(DRVSETTINGS& settings) {
  settings.Blocks.Staple = 0;
  settings.Blocks.StaplePosition = DefaultStaplePosition(settings);
}

void PunchOffAtDefault(DRVSETTINGS& settings) {
  settings.Blocks.Punch = 0;
  settings.Blocks.PunchKind = DefaultPunchKind(settings);
}

// Step 9 of the paper rule, shared with the orientation rule.
void FitFinishingToPaper(DRVSETTINGS& settings) {
  if (!IsStapleAllowed(settings)) StapleOffAtDefault(settings);
  if (!IsPunchAllowed(settings)) PunchOffAtDefault(settings);
}

void PaperRules(DRVSETTINGS& settings) {
  DRVBLOCKS& b = settings.Blocks;
  b.PaperSizeFlag = PaperSizeChosen(b) || b.BookletPaper != 0 ? 1 : 0;
  if (b.FitToPaper != 0) {
    b.Zoom = driver_common::FitZoom(b.DocumentSize, b.PaperSize);
  } else if (PaperSizeChosen(b)) {
    b.Zoom = 1000;
  }
  if (!IsSourceAllowed(settings) && b.PaperSource != 0) b.PaperSource = 0;
  if (b.CoverSheet != 0 && (!IsCoverSourceAllowed(settings) || !IsSourceAllowed(settings))) {
    b.CoverSheet = 0;
    b.CoverSheetSource = kCoverSourceDefault;
  }
  const LONG layout_paper = PaperSizeChosen(b) ? b.PaperSize : b.DocumentSize;
  if ((PaperSizeChosen(b) && b.FitToPaper == 0) || layout_paper > 256) {
    b.Nup = 0;
    b.NupBorder = 0;
    b.BookletPaper = 0;
  }
  if (!IsDuplexAllowed(settings)) b.Duplex = 0;
  // No paper is offered for booklet printing.
  b.BookletPaper = 0;
  b.PaperSizeFlag = PaperSizeChosen(b) ? 1 : 0;
  if (!PaperFeature(OutputPaper(settings), kColUpperBin)) b.OutputTray = 0;
  if (!IsRotateSortAllowed(settings)) b.RotateSort = 0;
  if (!IsShiftAllowed(settings)) b.ShiftOutput = 0;
  FitFinishingToPaper(settings);
}

}  // namespace

BOOL ApplyPaperRules(DRVSETTINGS& settings) {
  return ReportsChange(settings, [&](DRVBLOCKS&) { PaperRules(settings); });
}

BOOL ApplyOrientationRules(DRVSETTINGS& settings) {
  return ReportsChange(settings, [&](DRVBLOCKS& b) {
    if (b.BookletPaper != 0) {
      const bool portrait = b.Orientation != DMORIENT_LANDSCAPE;
      const bool suits = portrait ? (b.BindingPosition == 0 || b.BindingPosition == 1)
                                  : (b.BindingPosition == 2 || b.BindingPosition == 3);
      if (!suits) {
        struct Move {
          LONG from;
          LONG to;
        };
        static constexpr Move kPositions[] = {{0, 2}, {1, 3}, {3, 1}};
        LONG position = 0;
        for (const Move& move : kPositions) {
          if (b.BindingPosition == move.from) position = move.to;
        }
        b.BindingPosition = position;
        static constexpr LONG kEdgeOfPosition[] = {1, 2, 0, 3};
        b.BindingEdge = kEdgeOfPosition[position];
      }
    }
    if (b.Nup == 1) {
      const bool portrait = b.Orientation != DMORIENT_LANDSCAPE;
      const bool needs_portrait = b.NupOrder == 0 || b.NupOrder == 2;
      const bool needs_landscape = b.NupOrder == 1;
      if ((needs_portrait && !portrait) || (needs_landscape && portrait)) b.NupOrder = portrait ? 0 : 1;
    }
    FitFinishingToPaper(settings);
  });
}

BOOL ApplyZoomRules(DRVSETTINGS& settings) {
  return ReportsChange(settings, [&](DRVBLOCKS& b) {
    if (b.FitToPaper != 0) {
      b.Zoom = driver_common::FitZoom(b.DocumentSize, b.PaperSize);
      return;
    }
    b.Zoom = 1000;
    if (PaperSizeChosen(b)) {
      b.Nup = 0;
      b.NupBorder = 0;
    }
    b.BookletPaper = 0;
  });
}

BOOL ApplySourceRules(DRVSETTINGS& settings) {
  return ReportsChange(settings, [&](DRVBLOCKS& b) {
    if (!IsSourceAllowed(settings)) {
      const DRVSETTINGS before = settings;
      SetOutputPaperToDefault(settings);
      if (std::memcmp(&before, &settings, sizeof settings) != 0) PaperRules(settings);
    }
    if (!IsSourceAllowedForMedia(settings)) b.MediaType = 0;
    if (b.PaperSource != 0) b.RotateSort = 0;
  });
}

BOOL ApplyMediaRules(DRVSETTINGS& settings) {
  return ReportsChange(settings, [&](DRVBLOCKS& b) {
    const LONG media = b.MediaType;
    if (!IsSourceAllowedForMedia(settings)) b.PaperSource = 0;
    if (media != 0) {
      b.CoverSheet = 0;
      b.CoverSheetSource = kCoverSourceDefault;
    }
    if (!MediaFeature(media, kColDuplex)) {
      b.Duplex = 0;
      b.BookletPaper = 0;
    }
    if (b.OptTwoBinTray != 0 && !MediaFeature(media, kColUpperBin)) b.OutputTray = 0;
    if (!MediaFeature(media, kColShift)) b.ShiftOutput = 0;
    if (media != 0) {
      StapleOffAtDefault(settings);
      PunchOffAtDefault(settings);
      b.RotateSort = 0;
    }
  });
}

BOOL ApplyCoverRules(DRVSETTINGS& settings) {
  DRVBLOCKS& b = settings.Blocks;
  if (b.CoverSheet != 0) {
    b.BookletPaper = 0;
    b.RotateSort = 0;
    b.Nup = 0;
    b.NupBorder = 0;
    b.MediaType = 0;
    if (!IsCoverSourceAllowed(settings)) SetOutputPaperToDefault(settings);
  } else {
    b.CoverSheetSource = kCoverSourceDefault;
  }
  return TRUE;
}

BOOL ApplyDeviceOptionRules(DRVSETTINGS& settings) {
  return ReportsChange(settings, [&](DRVBLOCKS& b) {
    // The sources that need an installed option: cassettes 2 to 5, the
    // paper cabinet and the roof cassette. Cassette 1, the manual tray and
    // the automatic choice are always there.
    struct SourceOption {
      LONG source;
      LONG DRVBLOCKS::*option;
    };
    static constexpr SourceOption kSourceOptions[] = {
        {2, &DRVBLOCKS::OptCassette2},    {3, &DRVBLOCKS::OptCassette3},    {4, &DRVBLOCKS::OptCassette4},
        {5, &DRVBLOCKS::OptCassette5},    {7, &DRVBLOCKS::OptPaperCabinet}, {8, &DRVBLOCKS::OptRoofCassette},
    };
    auto installed = [&](LONG source) {
      for (const SourceOption& entry : kSourceOptions) {
        if (entry.source == source) return b.*entry.option != 0;
      }
      return true;
    };
    if (!installed(b.PaperSource)) b.PaperSource = 0;
    if (!installed(b.CoverSheetSource)) b.CoverSheetSource = kCoverSourceDefault;
    if (b.OptDuplexUnit == 0) {
      b.Duplex = 0;
      b.BookletPaper = 0;
    }
    if (b.OptFinisher != 0) {
      b.RotateSort = 0;
    } else {
      b.ShiftOutput = 0;
      b.Staple = 0;
      if (b.OptTwoBinTray == 0) b.OutputTray = 0;
    }
    if (b.OptPunchKit == 0) PunchOffAtDefault(settings);
  });
}

BOOL ApplyFunctionRules(DRVSETTINGS& settings, std::optional<DWORD> optional_function) {
  return ReportsChange(settings, [&](DRVBLOCKS& b) {
    if (optional_function && (*optional_function & 1) != 0) return;
    if (b.JobType == 3 || b.JobType == 4) b.JobType = 0;
    b.SuccessDialog = 0;
  });
}

BOOL ApplyUserRules(DRVSETTINGS& settings) {
  return ReportsChange(settings, [&](DRVBLOCKS& b) {
    if (b.UserInfo.User.UserName[0] == u'\0') {
      b.SimpleMode = 0;
      b.UserInfo.SecurePrint = 0;
    }
  });
}

}  // namespace caddow
