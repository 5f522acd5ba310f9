// The binding edge of a PDEV made during a job, case by case.
#include "binding_edge_rules.h"

#include <gtest/gtest.h>

namespace harlune {
namespace {

// One table row: the inputs and the four fields of BindingEdgeOutcome it expects; `name` labels
// the row in any failure through SCOPED_TRACE, and the row names use O, O2, FO, F, PO and PE for
// Later's o, o2, fo, first_edge, po and pe.
struct EdgeCase {
  const char* name;
  BindingEdgeInputs in;
  LONG edge;
  bool turn;
  bool restore;
  bool first_set;
};

// Inputs of a PDEV made after a sheet went out: sheet_sent is always true and `count` fills
// job_page_count. In the table, case b rows pass duplex true and case c rows false. The defaults
// give previous orientation 1, previous edge 0 and edge 1, so only the last rows of each case pass
// po, pe or edge.
BindingEdgeInputs Later(bool duplex, LONG paper, LONG prev_paper, LONG o, LONG o2, LONG first_edge, LONG fo,
                        int count, LONG po = 1, LONG pe = 0, LONG edge = 1) {
  BindingEdgeInputs in;
  in.edge = edge;
  in.orientation = o;
  in.paper = paper;
  in.second_orientation = o2;
  in.first_edge = first_edge;
  in.first_orientation = fo;
  in.previous_orientation = po;
  in.previous_paper = prev_paper;
  in.previous_edge = pe;
  in.sheet_sent = true;
  in.job_page_count = count;
  in.duplex = duplex;
  return in;
}

// Inputs of case a: only edge, the two orientations and plain_layout are set, and sheet_sent and
// job_page_count keep the type's defaults; plain false is the N-up row, which expects the edge
// kept but still recorded.
BindingEdgeInputs First(LONG o, LONG o2, LONG edge, bool plain = true) {
  BindingEdgeInputs in;
  in.edge = edge;
  in.orientation = o;
  in.second_orientation = o2;
  in.plain_layout = plain;
  return in;
}

// Each row checks all four outcome fields. Only case a rows expect first_edge_set. restore_edge is
// expected in every case b row except the two "same paper, even" rows, and in no case c row.
TEST(BindingEdgeRules, FollowsTheCases) {
  constexpr LONG kA4 = 9;
  constexpr LONG kLetter = 1;
  const EdgeCase kCases[] = {
      // Case a.
      {"a: landscape over portrait second orientation swaps", First(2, 1, 1), 0, false, false, true},
      {"a: portrait over landscape second orientation swaps", First(1, 2, 3), 2, false, false, true},
      {"a: same orientation keeps", First(2, 2, 1), 1, false, false, true},
      {"a: N-up keeps the edge but records it", First(2, 1, 1, false), 1, false, false, true},
      // Case b, paper changed.
      {"b: paper changed, O2 1, O 2", Later(true, kA4, kLetter, 2, 1, 2, 1, 2), 3, false, true, false},
      {"b: paper changed, O2 1, O 1", Later(true, kA4, kLetter, 1, 1, 2, 1, 2), 2, false, true, false},
      {"b: paper changed, O2 2, O 1, FO 1", Later(true, kA4, kLetter, 1, 2, 0, 1, 2), 1, false, true, false},
      {"b: paper changed, O2 2, O 1, FO 2, F 1", Later(true, kA4, kLetter, 1, 2, 1, 2, 2), 3, true, true, false},
      {"b: paper changed, O2 2, O 1, FO 2, F 0", Later(true, kA4, kLetter, 1, 2, 0, 2, 2), 1, false, true, false},
      {"b: paper changed, O2 2, O 2, FO 2", Later(true, kA4, kLetter, 2, 2, 3, 2, 2), 3, false, true, false},
      {"b: paper changed, O2 2, O 2, FO 1, F 2", Later(true, kA4, kLetter, 2, 2, 2, 1, 2), 1, true, true, false},
      {"b: paper changed, O2 2, O 2, FO 1, F 0 leaves", Later(true, kA4, kLetter, 2, 2, 0, 1, 2, 1, 0, 3), 3, false,
       true, false},
      // Case b, same paper.
      {"b: same paper, even, O 1 keeps", Later(true, kA4, kA4, 1, 1, 0, 1, 2), 1, false, false, false},
      {"b: same paper, even, O 2 swaps F", Later(true, kA4, kA4, 2, 1, 2, 1, 4), 3, false, false, false},
      {"b: same paper, odd, PO 1, O 2", Later(true, kA4, kA4, 2, 1, 0, 1, 3, 1, 3), 2, false, true, false},
      {"b: same paper, odd, PO 1, O 1", Later(true, kA4, kA4, 1, 1, 0, 1, 3, 1, 3), 1, false, true, false},
      {"b: same paper, odd, PO 2, O 1, PE 1", Later(true, kA4, kA4, 1, 1, 0, 1, 3, 2, 1), 0, false, true, false},
      {"b: same paper, odd, PO 2, O 1, PE 2", Later(true, kA4, kA4, 1, 1, 0, 1, 3, 2, 2), 3, false, true, false},
      // Case c.
      {"c: paper changed, O2 1, O 2, F 0", Later(false, kA4, kLetter, 2, 1, 0, 1, 2), 2, true, false, false},
      {"c: paper changed, O2 1, O 2, F 1", Later(false, kA4, kLetter, 2, 1, 1, 1, 2), 0, false, false, false},
      {"c: paper changed, O2 1, O 2, F 3", Later(false, kA4, kLetter, 2, 1, 3, 1, 2), 1, true, false, false},
      {"c: paper changed, O2 1, O 1", Later(false, kA4, kLetter, 1, 1, 3, 1, 2), 3, false, false, false},
      {"c: paper changed, O2 2, O 1, FO 2, F 2", Later(false, kA4, kLetter, 1, 2, 2, 2, 2), 0, true, false, false},
      {"c: paper changed, O2 2, O 2, FO 1, F 1", Later(false, kA4, kLetter, 2, 2, 1, 1, 2), 2, true, false, false},
      {"c: paper changed, O2 2, O 2, FO 1, F 3", Later(false, kA4, kLetter, 2, 2, 3, 1, 2), 3, false, false, false},
      {"c: same paper, PO 1, O 2", Later(false, kA4, kA4, 2, 1, 0, 1, 2, 1, 2), 3, false, false, false},
      {"c: same paper, PO 2, O 1, PE 0", Later(false, kA4, kA4, 1, 1, 0, 1, 2, 2, 0), 2, false, false, false},
      {"c: same paper, PO 2, O 1, PE 3", Later(false, kA4, kA4, 1, 1, 0, 1, 2, 2, 3), 2, false, false, false},
      {"c: same paper, PO 1, O 1 keeps", Later(false, kA4, kA4, 1, 1, 0, 1, 2, 1, 2), 1, false, false, false},
  };
  // SCOPED_TRACE adds the row's name to each EXPECT failure below, so a failing row is named and
  // the loop still checks the rows after it.
  for (const EdgeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const BindingEdgeOutcome out = DecideBindingEdge(c.in);
    EXPECT_EQ(out.edge, c.edge);
    EXPECT_EQ(out.turn_sheet, c.turn);
    EXPECT_EQ(out.restore_edge, c.restore);
    EXPECT_EQ(out.first_edge_set, c.first_set);
  }
}

// Between the cases: a PDEV with pages counted but no sheet sent, or a sheet
// sent with no page counted, leaves everything alone.
TEST(BindingEdgeRules, InBetweenStatesChangeNothing) {
  // Starts from the first case a row, whose edge 1 becomes 0 there, and sets only job_page_count
  // to 1; an edge still at 1 with first_edge_set unset shows that case a was not taken.
  BindingEdgeInputs in = First(2, 1, 1);
  in.job_page_count = 1;
  BindingEdgeOutcome out = DecideBindingEdge(in);
  EXPECT_EQ(out.edge, 1);
  EXPECT_FALSE(out.first_edge_set);
  // The reverse in-between state: the page count back at 0 but sheet_sent true, where the edge
  // must again stay 1.
  in.job_page_count = 0;
  in.sheet_sent = true;
  out = DecideBindingEdge(in);
  EXPECT_EQ(out.edge, 1);
  EXPECT_FALSE(out.first_edge_set);
}

}  // namespace
}  // namespace harlune
