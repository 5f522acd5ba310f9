#include "driver_common/devmode_merge.h"

#include <algorithm>
#include <span>

#include "driver_common/code_maps.h"
#include "driver_common/devmode_private.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/driver_config.h"
#include "driver_common/paper_tables.h"
#include "platform/base/wide_string.h"

namespace driver_common {
namespace {

template <std::size_t N>
void CopyTextField(WCHAR (&to)[N], const WCHAR (&from)[N]) {
  const std::size_t length = static_cast<std::size_t>(std::find(from, from + N, u'\0') - from);
  std::fill(std::begin(to), std::end(to), u'\0');
  platform::CopyTruncated(std::span<WCHAR>(to), std::u16string_view(from, length));
}

// The merge knows three print qualities; everything else is 200 dpi.
SHORT MergedQuality(SHORT quality) {
  if (quality == 400 || quality == DMRES_LOW) return 400;
  if (quality == 600 || quality == DMRES_MEDIUM) return 600;
  return 200;
}

void SetQuality(DEVMODEW& out, SHORT quality) {
  out.dmPrintQuality = quality;
  out.dmYResolution = quality;
  out.dmLogPixels = static_cast<WORD>(quality);
}

// Two pages a sheet read in a fixed order per orientation: orders 0 and 2
// are portrait orders, 1 is the landscape one.
void FitNupOrderToOrientation(DRVBLOCKS& b) {
  if (b.Nup != 1) return;
  if (b.Orientation == DMORIENT_PORTRAIT && (b.NupOrder == 1 || b.NupOrder == 3)) b.NupOrder = 0;
  if (b.Orientation == DMORIENT_LANDSCAPE && (b.NupOrder == 0 || b.NupOrder == 2)) b.NupOrder = 1;
}

// Step 3: the standard fields the input's dmFields names.
void MergeStandardFields(DRVDEVMODE& output, DRVDEVMODE& input, bool prompting) {
  DEVMODEW& out = output.dm;
  const DEVMODEW& in = input.dm;
  DRVBLOCKS& in_blocks = input.Blocks;
  const DWORD fields = in.dmFields;

  if (fields & DM_PAPERSIZE) {
    out.dmFields |= DM_PAPERSIZE;
    if (auto row = FindPaperRowByDmPaper(in.dmPaperSize)) {
      out.dmPaperSize = in.dmPaperSize;
      if (prompting && in_blocks.DocumentSize != -1) {
        in_blocks.DocumentSize = PaperTable[*row].OwnCode;
        in_blocks.SecondPaperCode = PaperTable[*row].OwnCode;
      }
    }
  }
  if (fields & DM_PAPERLENGTH) {
    out.dmFields |= DM_PAPERLENGTH;
    out.dmPaperLength = in.dmPaperLength;
  }
  if (fields & DM_PAPERWIDTH) {
    out.dmFields |= DM_PAPERWIDTH;
    out.dmPaperWidth = in.dmPaperWidth;
  }
  if (fields & DM_FORMNAME) {
    out.dmFields |= DM_FORMNAME;
    CopyTextField(out.dmFormName, in.dmFormName);
  }
  if (fields & DM_DEFAULTSOURCE) {
    out.dmFields |= DM_DEFAULTSOURCE;
    const bool known = std::find(std::begin(SourceTable), std::end(SourceTable), in.dmDefaultSource) !=
                       std::end(SourceTable);
    out.dmDefaultSource = known ? in.dmDefaultSource : DMBIN_AUTO;
    if (prompting) in_blocks.PaperSource = CodeToIndex(kCodeKindSource, out.dmDefaultSource);
  }
  if (fields & DM_PRINTQUALITY) {
    out.dmFields |= DM_PRINTQUALITY;
    const SHORT quality = MergedQuality(in.dmPrintQuality);
    SetQuality(out, quality);
    if (prompting) in_blocks.Resolution = ResolutionChoiceFromQuality(quality).value_or(0);
    if (fields & DM_YRESOLUTION) {
      // The Y resolution follows the same mapping of the print quality.
      SetQuality(out, quality);
      out.dmFields |= DM_YRESOLUTION;
    }
  }
  if (fields & DM_COPIES) {
    out.dmFields |= DM_COPIES;
    out.dmCopies = std::max<SHORT>(in.dmCopies, 1);
    if (prompting) in_blocks.Copies = out.dmCopies;
  }
  if (fields & DM_COLLATE) {
    out.dmFields |= DM_COLLATE;
    out.dmCollate = in.dmCollate;
  }
  if (fields & DM_ORIENTATION) {
    out.dmFields |= DM_ORIENTATION;
    out.dmOrientation = in.dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (prompting) {
      in_blocks.Orientation = out.dmOrientation;
      FitNupOrderToOrientation(in_blocks);
    }
  }
  if (out.dmPaperSize >= DMPAPER_USER) {
    // A user-sized paper states its sheet: the input's for DMPAPER_USER, the table's for a known code.
    if (out.dmPaperSize == DMPAPER_USER) {
      out.dmPaperLength = in.dmPaperLength;
      out.dmPaperWidth = in.dmPaperWidth;
    } else if (auto row = FindPaperRowByDmPaper(out.dmPaperSize)) {
      const PAPERSIZEENTRY& entry = GetPaperSizeEntry(static_cast<LONG>(*row), out.dmOrientation);
      out.dmPaperLength = entry.LengthMm10;
      out.dmPaperWidth = entry.WidthMm10;
    }
  }
}

LONG ZeroOrOne(LONG value) { return value == 0 || value == 1 ? value : 0; }

// Step 5: the private header.
void MergePrivateHeader(DRVDEVMODE& output, DRVDEVMODE& input, bool prompting) {
  output.PrivateSize = kDriverExtraSize;
  output.Collate = ZeroOrOne(input.Collate);
  output.PrivateFlag = ZeroOrOne(input.PrivateFlag);
  output.CodeA = input.CodeA >= 0 && input.CodeA <= 2 ? input.CodeA : 1;
  output.CodeB = (input.CodeB >= 0 && input.CodeB <= 3) || input.CodeB == 11 ? input.CodeB : 0;
  if (output.dm.dmFields & DM_COLLATE) {
    output.dm.dmCollate = static_cast<SHORT>(ZeroOrOne(input.dm.dmCollate));
    if (prompting) input.Collate = output.dm.dmCollate;
  }
}

// Step 6: duplex.
void MergeDuplex(DRVDEVMODE& output, DRVDEVMODE& input, bool prompting) {
  if (!(input.dm.dmFields & DM_DUPLEX)) return;
  output.dm.dmFields |= DM_DUPLEX;
  output.dm.dmDuplex = input.dm.dmDuplex;
  output.Blocks.Duplex = input.Blocks.Duplex;
  if (UseRemoteSessionMode(input.Blocks.UserInfo.RemoteSession)) {
    ApplyRemoteDuplexRules(input);
    output.dm.dmDuplex = input.dm.dmDuplex;
    output.Blocks.BindingPosition = input.Blocks.BindingPosition;
    output.Blocks.Duplex = input.Blocks.Duplex;
    output.Blocks.BindingEdge = input.Blocks.BindingEdge;
  } else if (prompting) {
    input.dm.dmDuplex = DMDUP_SIMPLEX;
    output.dm.dmDuplex = DMDUP_SIMPLEX;
    ApplyBookletTurn(input.Blocks);
  }
}

struct EdgeTurn {
  LONG from;
  LONG to;
};

}  // namespace

void ApplyRemoteDuplexRules(DRVDEVMODE& devmode) {
  DRVBLOCKS& b = devmode.Blocks;
  const SHORT duplex = devmode.dm.dmDuplex;
  if (duplex != DMDUP_VERTICAL && duplex != DMDUP_HORIZONTAL) {
    b.Duplex = 0;
    devmode.dm.dmDuplex = DMDUP_SIMPLEX;
    return;
  }
  b.Duplex = 1;
  const bool landscape = b.Orientation == DMORIENT_LANDSCAPE;
  if (b.BookletPaper != 0) {
    static constexpr EdgeTurn kPortraitPositions[] = {{2, 0}, {3, 1}};
    static constexpr EdgeTurn kLandscapePositions[] = {{0, 2}, {1, 3}};
    for (const EdgeTurn& turn : landscape ? std::span(kLandscapePositions) : std::span(kPortraitPositions)) {
      if (b.BindingPosition == turn.from) {
        b.BindingPosition = turn.to;
        break;
      }
    }
    return;
  }
  // Edge turn A (portrait with 3, landscape with 2) and turn B (the other
  // two) are each other's mirror, and N-up 1 or 5 (sheets turned by the
  // layout) swaps them again.
  const bool turn_a = landscape ? duplex == DMDUP_VERTICAL : duplex == DMDUP_HORIZONTAL;
  const bool turned_layout = b.Nup == 1 || b.Nup == 5;
  static constexpr EdgeTurn kOutward[] = {{0, 1}, {3, 2}};
  static constexpr EdgeTurn kInward[] = {{1, 0}, {2, 3}};
  for (const EdgeTurn& turn : turn_a == turned_layout ? std::span(kOutward) : std::span(kInward)) {
    if (b.BindingEdge == turn.from) {
      b.BindingEdge = turn.to;
      break;
    }
  }
}

BOOL MergeDevMode(DWORD mode, DRVDEVMODE* output, DRVDEVMODE* input) {
  if (!output || !input) return TRUE;
  if (input->dm.dmSize != sizeof(DEVMODEW) || input->dm.dmDriverExtra != kDriverExtraSize) return TRUE;
  if (!(mode & DM_IN_BUFFER) || !HasDriverLayout(output->dm)) return TRUE;
  const bool prompting = (mode & DM_IN_PROMPT) != 0;

  output->dm.dmFields &= ~DM_TTOPTION;
  CopyTextField(output->dm.dmDeviceName, input->dm.dmDeviceName);
  MergeStandardFields(*output, *input, prompting);
  if (!HasPrivateMarker(*input)) return TRUE;

  MergePrivateHeader(*output, *input, prompting);
  MergeDuplex(*output, *input, prompting);

  DRVBLOCKS& out = output->Blocks;
  CopyCarriedGroups(out, input->Blocks);
  out.SecondPaperCode = out.DocumentSize;
  out.SecondOrientation = out.Orientation;

  if (input->dm.dmFields & DM_PRINTQUALITY) {
    if (auto choice = ResolutionChoiceFromQuality(output->dm.dmPrintQuality)) out.Resolution = *choice;
  }
  if (out.FitToPaper == 1) out.Zoom = FitZoom(out.DocumentSize, out.PaperSize);
  out.SkipBlankPages = GetNotBlankPaperPrinting();
  return TRUE;
}

}  // namespace driver_common
