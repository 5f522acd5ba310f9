// The duplex side decisions of a sheet hand-off, as pure functions: when a
// blank page goes in front of a back side, how a landscape back side is
// turned, the reverse flag a job starts with and the binding edge a sheet
// restores.
#pragma once

#include "platform/base/types.h"

namespace harlune {

// What stands before a sheet that would be a back side.
enum class BlankBefore {
  kNone,       // the sheet is printed as it comes
  kCountOnly,  // one page more is counted; the device leaves the side empty itself
  kSend,       // one page more is counted and a blank sheet is handed over
};

struct BlankBeforeInputs {
  bool booklet = false;
  int pages_per_sheet = 1;
  bool duplex = false;
  int page_number = 1;
  bool paper_changed = false;   // the DEVMODE paper size differs from the previous sheet's
  bool cover_sheet = false;
  LONG no_blank_paper_out_mode = 0;  // Vantor.ini [Paper] NoBlankPaperOutMode
};

// BlankBeforeBackSide: only an even page of a one-page-a-sheet duplex job
// is a back side. A change of paper cannot print on the back of the last
// sheet; the back of the cover sheet stays empty (mode 2 skips the page in
// DrvSendPage instead). A nonzero mode leaves the blank side to the device.
BlankBefore BlankBeforeBackSide(const BlankBeforeInputs& in);

struct LandscapeBackInputs {
  int page_number = 1;
  bool booklet = false;
  int pages_per_sheet = 1;
  bool duplex = false;
  bool same_paper = false;          // DEVMODE paper size equals the previous sheet's
  bool previous_landscape = false;  // previous sheet's dmOrientation is 2
  LONG previous_binding_edge = 0;
  bool landscape = false;           // this page's dmOrientation is 2
  LONG binding_edge = 0;            // this sheet's
  bool landscape_backside_reverse = false;  // Vantor.ini [LandscapeBacksideReverse] Enable
};

// What the landscape rules change: the reverse flag (when set) and whether
// this front side is turned.
struct LandscapeBackChange {
  bool sets_reverse = false;
  bool reverse = false;
  bool turn_sheet = false;
};

LandscapeBackChange LandscapeBackSideRule(const LandscapeBackInputs& in);

// InitialReverse: a back side is turned by 180 degrees when its binding
// edge lies where the paper row's rotation puts the short edge (edges 1 and
// 2 for a rotated row, 0 and 3 otherwise); never when the settings' second
// orientation differs from the DEVMODE orientation.
bool InitialReverse(bool rotate_flag, LONG binding_edge, LONG second_orientation, SHORT dm_orientation);

// SwapBindingEdge turns 0 into 1, 1 into 0, 2 into 3 and 3 into 2.
LONG SwapBindingEdge(LONG edge);

// RestoredBindingEdge: the job's first-page edge, swapped when the sheet's
// orientation differs from the settings' second orientation.
LONG RestoredBindingEdge(LONG first_page_edge, LONG second_orientation, SHORT dm_orientation);

}  // namespace harlune
