#include "driver_common/devmode_validate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "driver_common/driver_config.h"
#include "driver_common/measure.h"
#include "driver_common/paper_tables.h"

namespace driver_common {
namespace {

constexpr WORD kAcceptedDriverVersions[] = {0x400, 0x500};
constexpr SHORT kAcceptedBins[] = {1, 2, 3, 4, 7, 11, 257, 258, 259};

// ---- Standard part ----

bool IsAcceptedBin(SHORT bin) {
  return std::find(std::begin(kAcceptedBins), std::end(kAcceptedBins), bin) != std::end(kAcceptedBins);
}

void RepairStandardPart(DEVMODEW& dm, DevModeCheck check) {
  if (dm.dmOrientation != DMORIENT_PORTRAIT && dm.dmOrientation != DMORIENT_LANDSCAPE) {
    dm.dmOrientation = DMORIENT_PORTRAIT;
  }
  if (!FindPaperRowByDmPaper(dm.dmPaperSize)) dm.dmPaperSize = IsUSMeasure() ? DMPAPER_LETTER : DMPAPER_A4;
  if (!IsAcceptedBin(dm.dmDefaultSource)) dm.dmDefaultSource = DMBIN_AUTO;
  if (dm.dmCollate != DMCOLLATE_FALSE && dm.dmCollate != DMCOLLATE_TRUE) dm.dmCollate = DMCOLLATE_FALSE;
  if (dm.dmScale < 25 || dm.dmScale > 400) dm.dmScale = 100;
  if (dm.dmCopies < 1 || dm.dmCopies > 99) dm.dmCopies = 1;
  if (check == DevModeCheck::kRendering) {
    dm.dmPrintQuality = RenderingResolution(dm.dmPrintQuality);
    dm.dmYResolution = dm.dmPrintQuality;
    dm.dmLogPixels = static_cast<WORD>(dm.dmPrintQuality);
  } else {
    dm.dmPrintQuality = NearestPrintQuality(dm.dmPrintQuality);
    // The Y column holds the same values as the quality column.
    dm.dmYResolution = NearestPrintQuality(dm.dmYResolution);
  }
  dm.dmColor = DMCOLOR_MONOCHROME;
  if (dm.dmDuplex < DMDUP_SIMPLEX || dm.dmDuplex > DMDUP_HORIZONTAL) dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmTTOption = DMTT_BITMAP;
}

// ---- Private fields ----
//
// One rule per field, run in offset order. A field outside its accepted
// values takes its fallback. Fields that depend on others come after them in
// the table, so the order of offsets is also the order of dependencies.

enum class Accept {
  kRange,             // lo..hi
  kPaperCodeOrNone,   // an own code of PaperTable, or -1
  kMarginByUnit,      // 0..118 with `other` (the unit) 1, 0..300 with it 0
  kCodeOr11,          // lo..hi or 11
};

enum class Fallback {
  kValue,            // `value`
  kUsMeasure,        // IsUSMeasure
  kDefaultPaper,     // DefaultPaperCode
  kOtherField,       // the value of `other`
  kDeviceOption,     // Vantor.ini [DeviceOption] `ini_key`
};

struct Context {
  DRVDEVMODE& devmode;
  DevModeCheck check;
  std::optional<BOOL> us_measure;  // read once, when a rule first needs it
  BOOL UsMeasure() {
    if (!us_measure) us_measure = IsUSMeasure();
    return *us_measure;
  }
};

struct FieldRule {
  LONG DRVBLOCKS::*field = nullptr;
  Accept accept = Accept::kRange;
  LONG lo = 0;
  LONG hi = 1;
  Fallback fallback = Fallback::kValue;
  LONG value = 0;
  LONG DRVBLOCKS::*other = nullptr;
  const char16_t* ini_key = nullptr;
  // The field is checked only while this one is not 0.
  LONG DRVBLOCKS::*only_when = nullptr;
  // Runs before the check (a field computed from others), or in its place.
  void (*before)(Context&) = nullptr;
  bool custom = false;
};

void RecomputeFitZoom(Context& context) {
  DRVBLOCKS& b = context.devmode.Blocks;
  if (context.check == DevModeCheck::kRendering) return;
  if (b.FitToPaper == 1) b.Zoom = FitZoom(b.DocumentSize, b.PaperSize);
}

// Booklet printing needs two pages a sheet, duplex, fit to paper and a paper
// size chosen; its binding then turns with the orientation.
void ValidateBooklet(Context& context) {
  DRVBLOCKS& b = context.devmode.Blocks;
  const bool usable = b.BookletPaper >= 0 && b.BookletPaper <= 17 && b.Nup == 1 && b.Duplex == 1 &&
                      b.FitToPaper == 1 && b.PaperSizeFlag == 1;
  if (!usable) b.BookletPaper = 0;
  if (context.check == DevModeCheck::kRendering) return;
  ApplyBookletTurn(b);
}

// The flag at settings 84 has a copy in the header; both go to 0 together.
void ValidatePrivateFlag(Context& context) {
  DRVDEVMODE& dm = context.devmode;
  if (dm.Blocks.PrivateFlag != 0 && dm.Blocks.PrivateFlag != 1) {
    dm.Blocks.PrivateFlag = 0;
    dm.PrivateFlag = 0;
  }
}

// A text field keeps at most `max` characters: its terminator must lie within
// the first max + 1. A field without one there is emptied whole.
template <std::size_t N>
void BoundText(WCHAR (&field)[N], std::size_t max) {
  static_assert(N > 0);
  const std::size_t window = std::min(max + 1, N);
  if (std::find(field, field + window, u'\0') == field + window) std::memset(field, 0, sizeof field);
}

// The user block: texts that are too long are emptied, secure print is 0/1.
void ValidateUserInfo(Context& context) {
  DRVUSERINFO& user = context.devmode.Blocks.UserInfo;
  BoundText(user.User.DisplayName, kUserDisplayNameMax);
  BoundText(user.User.UserName, kUserNameMax);
  BoundText(user.User.UserGroup, kUserGroupMax);
  BoundText(user.Password, kUserPasswordMax);
  if (user.SecurePrint != 0 && user.SecurePrint != 1) user.SecurePrint = 0;
}

// A binding margin or a finisher distance: 0..118 in hundredths of an inch
// (unit 1), 0..300 in tenths of a millimetre (unit 0); anything else, and any
// value under an invalid unit, becomes 0.
bool MarginFits(LONG value, LONG unit) {
  const LONG max = unit == 1 ? 118 : unit == 0 ? 300 : -1;
  return value >= 0 && value <= max;
}

void BoundDistances(LONG (&distances)[2], LONG unit) {
  for (LONG& distance : distances) {
    if (!MarginFits(distance, unit)) distance = 0;
  }
}

void ValidateStapleDistances(Context& context) {
  DRVBLOCKS& b = context.devmode.Blocks;
  BoundDistances(b.StapleDistance, b.StapleUnit);
}

void ValidatePunchDistances(Context& context) {
  DRVBLOCKS& b = context.devmode.Blocks;
  BoundDistances(b.PunchDistance, b.PunchUnit);
}

using B = DRVBLOCKS;

// clang-format off
constexpr FieldRule kFieldRules[] = {
  {.field = &B::Copies, .lo = 1, .hi = 99, .value = 1},
  {.field = &B::Sort},
  {.field = &B::DocumentSize, .accept = Accept::kPaperCodeOrNone, .fallback = Fallback::kDefaultPaper},
  {.field = &B::PaperSource, .hi = 8},
  {.field = &B::OutputTray},
  {.field = &B::MediaType, .hi = 5},
  {.field = &B::Orientation, .lo = 1, .hi = 2, .value = 1},
  {.field = &B::ShiftOutput},
  {.before = &ValidatePrivateFlag, .custom = true},
  {.field = &B::PaperSizeFlag},
  {.field = &B::PaperSize, .accept = Accept::kPaperCodeOrNone, .value = -1},
  {.field = &B::FitToPaper},
  {.field = &B::Zoom, .lo = 250, .hi = 4000, .value = 1000, .before = &RecomputeFitZoom},
  {.field = &B::PaintCaller},
  {.field = &B::SkipBlankPages},
  {.field = &B::RotateSort},
  {.field = &B::GraphicEnhanced},
  {.field = &B::CoverSheet},
  {.field = &B::SecondPaperCode, .accept = Accept::kPaperCodeOrNone, .fallback = Fallback::kOtherField,
   .other = &B::DocumentSize},
  {.field = &B::SecondOrientation, .lo = 1, .hi = 2, .fallback = Fallback::kOtherField, .other = &B::Orientation},
  {.field = &B::Nup, .hi = 17},
  {.field = &B::NupOrder, .hi = 3, .only_when = &B::Nup},
  {.field = &B::NupBorder, .only_when = &B::Nup},
  {.before = &ValidateBooklet, .custom = true},
  {.field = &B::BindingPosition, .hi = 3},
  {.field = &B::Duplex},
  {.field = &B::MarginUnit, .fallback = Fallback::kUsMeasure},
  {.field = &B::FrontMargin, .accept = Accept::kMarginByUnit, .other = &B::MarginUnit},
  {.field = &B::BackMargin, .accept = Accept::kMarginByUnit, .other = &B::MarginUnit, .only_when = &B::Duplex},
  {.field = &B::TonerSave},
  {.field = &B::Density, .lo = -50, .hi = 50},
  {.field = &B::Resolution, .hi = 3},
  {.field = &B::ExtraCode, .accept = Accept::kCodeOr11, .hi = 3, .value = 1},
  {.field = &B::OptManualTray, .value = 1},
  {.field = &B::OptCassette2, .fallback = Fallback::kDeviceOption, .ini_key = u"Cassette2"},
  {.field = &B::OptCassette3, .fallback = Fallback::kDeviceOption, .ini_key = u"Cassette3"},
  {.field = &B::OptCassette4, .fallback = Fallback::kDeviceOption, .ini_key = u"Cassette4"},
  {.field = &B::OptPaperCabinet, .fallback = Fallback::kDeviceOption, .ini_key = u"LargeCapacityCassette"},
  {.field = &B::OptDuplexUnit, .fallback = Fallback::kDeviceOption, .ini_key = u"DuplexUnit"},
  {.field = &B::OptShift, .fallback = Fallback::kDeviceOption, .ini_key = u"Shift"},
  {.field = &B::OptTwoBinTray, .fallback = Fallback::kDeviceOption, .ini_key = u"2BinTray"},
  {.field = &B::OptFinisher, .fallback = Fallback::kDeviceOption, .ini_key = u"Finisher"},
  {.field = &B::OptPunchKit, .fallback = Fallback::kDeviceOption, .ini_key = u"PunchUnit"},
  {.field = &B::Staple},
  {.field = &B::StaplePosition, .hi = 5, .value = 1, .only_when = &B::Staple},
  {.field = &B::StapleFlag, .fallback = Fallback::kUsMeasure},
  {.field = &B::StapleUnit, .fallback = Fallback::kUsMeasure},
  {.before = &ValidateStapleDistances, .custom = true},
  {.field = &B::Punch},
  {.field = &B::PunchKind, .hi = 6, .value = 1, .only_when = &B::Punch},
  {.field = &B::PunchFlag, .fallback = Fallback::kUsMeasure},
  {.field = &B::PunchUnit, .fallback = Fallback::kUsMeasure},
  {.before = &ValidatePunchDistances, .custom = true},
  {.field = &B::SubmitDocList},
  {.field = &B::SimpleMode},
  {.field = &B::JobType, .hi = 4},
  {.before = &ValidateUserInfo, .custom = true},
  {.field = &B::UseHttpPort},
  {.field = &B::HttpPort, .hi = 65535, .value = 80, .only_when = &B::UseHttpPort},
};
// clang-format on

bool Accepts(const FieldRule& rule, const DRVBLOCKS& b, LONG value) {
  switch (rule.accept) {
    case Accept::kRange: return value >= rule.lo && value <= rule.hi;
    case Accept::kPaperCodeOrNone: return value == -1 || IsOwnPaperCode(value);
    case Accept::kMarginByUnit: return MarginFits(value, b.*rule.other);
    case Accept::kCodeOr11: return (value >= rule.lo && value <= rule.hi) || value == 11;
  }
  return false;
}

LONG FallbackValue(const FieldRule& rule, Context& context) {
  switch (rule.fallback) {
    case Fallback::kValue: return rule.value;
    case Fallback::kUsMeasure: return context.UsMeasure();
    case Fallback::kDefaultPaper: return context.UsMeasure() ? kOwnCodeLetter : kOwnCodeA4;
    case Fallback::kOtherField: return context.devmode.Blocks.*rule.other;
    case Fallback::kDeviceOption: return GetDeviceOptionDefault(rule.ini_key);
  }
  return rule.value;
}

void ValidatePrivateFields(DRVDEVMODE& devmode, DevModeCheck check) {
  Context context{devmode, check, std::nullopt};
  DRVBLOCKS& b = devmode.Blocks;
  for (const FieldRule& rule : kFieldRules) {
    if (rule.before) rule.before(context);
    if (rule.custom) continue;
    if (rule.only_when && b.*rule.only_when == 0) continue;
    LONG& field = b.*rule.field;
    if (!Accepts(rule, b, field)) field = FallbackValue(rule, context);
  }
}

}  // namespace

BOOL ValidateDevMode(DRVDEVMODE& devmode) { return ValidateDevMode(devmode, DevModeCheck::kUserInterface); }

BOOL ValidateDevMode(DRVDEVMODE& devmode, DevModeCheck check) {
  DEVMODEW& dm = devmode.dm;
  const bool known_version = std::find(std::begin(kAcceptedDriverVersions), std::end(kAcceptedDriverVersions),
                                       dm.dmDriverVersion) != std::end(kAcceptedDriverVersions);
  if (dm.dmSize != sizeof(DEVMODEW) || dm.dmDriverExtra < kDriverExtraSize || !known_version ||
      dm.dmSpecVersion != DM_SPECVERSION) {
    return FALSE;
  }
  RepairStandardPart(dm, check);
  if (devmode.PrivateSize != kDriverExtraSize || devmode.Blocks.ReservedZero != 0) return FALSE;
  ValidatePrivateFields(devmode, check);
  return TRUE;
}

void ApplyBookletTurn(DRVBLOCKS& b) {
  if (b.BookletPaper == 0) return;
  struct Turn {
    LONG orientation;
    LONG from;
    LONG to;
    LONG edge;
  };
  static constexpr Turn kTurns[] = {{DMORIENT_PORTRAIT, 2, 0, 1},
                                    {DMORIENT_PORTRAIT, 3, 1, 2},
                                    {DMORIENT_LANDSCAPE, 0, 2, 0},
                                    {DMORIENT_LANDSCAPE, 1, 3, 3}};
  for (const Turn& turn : kTurns) {
    if (b.Orientation == turn.orientation && b.BindingPosition == turn.from) {
      b.BindingPosition = turn.to;
      b.BindingEdge = turn.edge;
      return;
    }
  }
}

SHORT RenderingResolution(SHORT print_quality) {
  switch (print_quality) {
    case 400:
    case DMRES_LOW: return 400;  // -2 and -3 are read as the device's two finer modes
    case 600:
    case DMRES_MEDIUM: return 600;
    default: return 200;
  }
}

SHORT NearestPrintQuality(SHORT value) {
  if (value >= DMRES_HIGH && value <= DMRES_DRAFT) return value;
  SHORT best = ResolutionTable[0].PrintQuality;
  for (const RESOLUTIONROW& row : ResolutionTable) {
    int distance = std::abs(value - row.PrintQuality);
    int best_distance = std::abs(value - best);
    if (distance < best_distance || (distance == best_distance && row.PrintQuality > best)) best = row.PrintQuality;
  }
  return best;
}

}  // namespace driver_common
