// The binding-edge cases of a PDEV made during a job.
#include "binding_edge_rules.h"

namespace harlune {

namespace {

// An edge mapping by the job's first-page (or previous-sheet) edge 0..3:
// the new edge (-1 leaves E) and whether the sheet is turned.
struct EdgeMap {
  LONG edge[4];
  bool turn[4];
};

constexpr LONG kKeep = -1;

// O2 2, O 1, first page not portrait (both duplex and simplex).
constexpr EdgeMap kSecondLandscapeToPortrait{{1, 3, 0, 2}, {false, true, true, false}};
// O2 2, O not 1, first page portrait, duplex on.
constexpr EdgeMap kDuplexSecondLandscape{{kKeep, 2, 1, kKeep}, {false, true, true, false}};
// O2 1, O 2, simplex.
constexpr EdgeMap kSimplexPortraitToLandscape{{2, 0, 3, 1}, {true, false, false, true}};
// O2 2, O not 1, first page portrait, simplex.
constexpr EdgeMap kSimplexSecondLandscape{{0, 2, 1, 3}, {false, true, true, false}};
// Simplex on the previous sheet's paper, PO 2 and O 1, by PE.
constexpr EdgeMap kSimplexSamePaperToPortrait{{2, 0, 3, 2}, {false, false, false, false}};
// Duplex on the previous sheet's paper, odd count, PO 2 and O 1, by PE.
constexpr EdgeMap kDuplexOddToPortrait{{kKeep, 0, 3, kKeep}, {false, false, false, false}};

void Apply(const EdgeMap& map, LONG by, BindingEdgeOutcome& out) {
  if (by < 0 || by > 3) return;
  if (map.edge[by] != kKeep) out.edge = map.edge[by];
  out.turn_sheet = out.turn_sheet || map.turn[by];
}

// The paper changed since the previous sheet, O2 2 and O 1: as the first
// page lay, either F swapped or the landscape-to-portrait map.
void SecondLandscapeToPortrait(const BindingEdgeInputs& in, BindingEdgeOutcome& out) {
  if (in.first_orientation == 1) {
    out.edge = SwapEdge(in.first_edge);
  } else {
    Apply(kSecondLandscapeToPortrait, in.first_edge, out);
  }
}

// Settings in landscape, the page not in portrait: a job that began in
// landscape keeps its first edge; one that began in portrait turns it by
// `map`.
void LandscapeSettingsOtherOrientation(const BindingEdgeInputs& in, const EdgeMap& map, BindingEdgeOutcome& out) {
  if (in.first_orientation != 1) {
    out.edge = in.first_edge;
  } else {
    Apply(map, in.first_edge, out);
  }
}

void DuplexLaterPdev(const BindingEdgeInputs& in, BindingEdgeOutcome& out) {
  if (in.paper != in.previous_paper) {
    out.restore_edge = true;
    if (in.second_orientation == 1) {
      out.edge = in.orientation == 2 ? SwapEdge(in.first_edge) : in.first_edge;
    } else if (in.second_orientation == 2 && in.orientation == 1) {
      SecondLandscapeToPortrait(in, out);
    } else if (in.second_orientation == 2) {
      LandscapeSettingsOtherOrientation(in, kDuplexSecondLandscape, out);
    }
    return;
  }
  if (in.job_page_count % 2 == 0) {
    if (in.orientation == 2) out.edge = SwapEdge(in.first_edge);
    return;
  }
  if (in.previous_orientation == 1) {
    out.restore_edge = true;
    if (in.orientation == 2) out.edge = SwapEdge(in.previous_edge);
  } else if (in.previous_orientation == 2) {
    out.restore_edge = true;
    if (in.orientation == 1) Apply(kDuplexOddToPortrait, in.previous_edge, out);
  }
}

void SimplexLaterPdev(const BindingEdgeInputs& in, BindingEdgeOutcome& out) {
  if (in.paper != in.previous_paper) {
    if (in.second_orientation == 1) {
      if (in.orientation == 2) {
        Apply(kSimplexPortraitToLandscape, in.first_edge, out);
      } else {
        out.edge = in.first_edge;
      }
    } else if (in.second_orientation == 2 && in.orientation == 1) {
      SecondLandscapeToPortrait(in, out);
    } else if (in.second_orientation == 2) {
      LandscapeSettingsOtherOrientation(in, kSimplexSecondLandscape, out);
    }
    return;
  }
  if (in.previous_orientation == 1 && in.orientation == 2) {
    out.edge = SwapEdge(in.previous_edge);
  } else if (in.previous_orientation == 2 && in.orientation == 1) {
    Apply(kSimplexSamePaperToPortrait, in.previous_edge, out);
  }
}

}  // namespace

LONG SwapEdge(LONG edge) {
  switch (edge) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    default: return edge;
  }
}

BindingEdgeOutcome DecideBindingEdge(const BindingEdgeInputs& in) {
  BindingEdgeOutcome out;
  out.edge = in.edge;
  const bool first_pdev = !in.sheet_sent && in.job_page_count < 1;
  const bool later_pdev = in.sheet_sent && in.job_page_count >= 1;
  if (first_pdev) {
    out.first_edge_set = true;
    if (!in.plain_layout) return out;
    const bool crossed = (in.second_orientation == 1 && in.orientation == 2) ||
                         (in.second_orientation == 2 && in.orientation == 1);
    if (crossed) out.edge = SwapEdge(in.edge);
    return out;
  }
  if (!later_pdev || !in.plain_layout) return out;
  if (in.duplex) {
    DuplexLaterPdev(in, out);
  } else {
    SimplexLaterPdev(in, out);
  }
  return out;
}

}  // namespace harlune
