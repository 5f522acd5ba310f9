// The duplex side decisions of a sheet hand-off.
#include "blank_back_rules.h"

namespace harlune {

namespace {

constexpr SHORT kPortrait = 1;
constexpr SHORT kLandscape = 2;

bool SideEdge(LONG edge) { return edge == 1 || edge == 2; }
bool EndEdge(LONG edge) { return edge == 0 || edge == 3; }

bool OrientationsDiffer(LONG second_orientation, SHORT dm_orientation) {
  return (second_orientation == kPortrait && dm_orientation == kLandscape) ||
         (second_orientation == kLandscape && dm_orientation == kPortrait);
}

}  // namespace

BlankBefore BlankBeforeBackSide(const BlankBeforeInputs& in) {
  const bool back_side = !in.booklet && in.pages_per_sheet == 1 && in.duplex && in.page_number % 2 == 0;
  if (!back_side) return BlankBefore::kNone;
  if (in.paper_changed) return in.no_blank_paper_out_mode != 0 ? BlankBefore::kCountOnly : BlankBefore::kSend;
  if (in.page_number == 2 && in.cover_sheet) {
    if (in.no_blank_paper_out_mode == 0) return BlankBefore::kSend;
    if (in.no_blank_paper_out_mode == 1) return BlankBefore::kCountOnly;
  }
  return BlankBefore::kNone;
}

LandscapeBackChange LandscapeBackSideRule(const LandscapeBackInputs& in) {
  LandscapeBackChange change;
  if (in.page_number < 2 || in.booklet || in.pages_per_sheet != 1 || !in.duplex || !in.same_paper) return change;
  const bool even = in.page_number % 2 == 0;
  if (even && !in.previous_landscape) {
    if (in.landscape && EndEdge(in.previous_binding_edge) && in.landscape_backside_reverse) {
      change.sets_reverse = true;
      change.reverse = true;
    }
  } else if (even) {
    if (SideEdge(in.previous_binding_edge)) {
      change.sets_reverse = true;
      change.reverse = in.landscape;
    }
  } else if (!in.previous_landscape && in.landscape && SideEdge(in.binding_edge)) {
    change.turn_sheet = true;
  }
  return change;
}

bool InitialReverse(bool rotate_flag, LONG binding_edge, LONG second_orientation, SHORT dm_orientation) {
  if (OrientationsDiffer(second_orientation, dm_orientation)) return false;
  return rotate_flag ? SideEdge(binding_edge) : EndEdge(binding_edge);
}

LONG SwapBindingEdge(LONG edge) {
  constexpr LONG kSwapped[] = {1, 0, 3, 2};
  return (edge >= 0 && edge <= 3) ? kSwapped[edge] : edge;
}

LONG RestoredBindingEdge(LONG first_page_edge, LONG second_orientation, SHORT dm_orientation) {
  return OrientationsDiffer(second_orientation, dm_orientation) ? SwapBindingEdge(first_page_edge) : first_page_edge;
}

}  // namespace harlune
