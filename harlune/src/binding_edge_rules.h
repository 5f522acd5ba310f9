// The binding edge of a PDEV made during a job: the sheets of one job keep
// binding on the same physical edge although later PDEVs (ResetDC) may turn
// the paper or the orientation. Pure decisions on the job's snapshots.
#pragma once

#include "platform/base/types.h"

namespace harlune {

struct BindingEdgeInputs {
  LONG edge = 0;                // E: the edge just taken from the DEVMODE
  LONG orientation = 1;         // O: dmOrientation
  LONG paper = 0;               // P: dmPaperSize
  LONG second_orientation = 1;  // O2: the settings' second orientation
  LONG first_edge = 0;          // F: the job's first-page binding edge
  LONG first_orientation = 1;   // FO: the job's first page's dmOrientation
  LONG previous_orientation = 1;// PO, PP, PE: the previous sheet
  LONG previous_paper = 0;
  LONG previous_edge = 0;
  bool sheet_sent = false;
  int job_page_count = 0;
  bool duplex = false;
  bool plain_layout = true;     // no booklet paper and N-up off: the turns apply
};

struct BindingEdgeOutcome {
  LONG edge = 0;
  bool turn_sheet = false;      // this sheet is turned by 180 degrees
  bool restore_edge = false;    // the sheet goes back to the job's edge
  bool first_edge_set = false;  // the job's first PDEV: the edge becomes F
};

// SwapEdge turns 0 into 1, 1 into 0, 2 into 3 and 3 into 2.
LONG SwapEdge(LONG edge);

// DecideBindingEdge applies the cases: a (the job's first PDEV), b (a later
// PDEV of a duplex job), c (a later PDEV of a simplex job); every other
// combination leaves the edge alone.
BindingEdgeOutcome DecideBindingEdge(const BindingEdgeInputs& in);

}  // namespace harlune
