// The duplex side decisions: blank pages before back sides, the landscape
// back-side turns, the initial reverse flag and the restored binding edge.
#include "blank_back_rules.h"

#include <gtest/gtest.h>

namespace harlune {
namespace {

TEST(BlankBackRules, BlankBeforeBackSide) {
  struct Case {
    const char* name;
    BlankBeforeInputs in;
    BlankBefore want;
  };
  const Case kCases[] = {
      {"odd page is a front side", {.duplex = true, .page_number = 3, .paper_changed = true}, BlankBefore::kNone},
      {"simplex", {.duplex = false, .page_number = 2, .paper_changed = true}, BlankBefore::kNone},
      {"n-up", {.pages_per_sheet = 2, .duplex = true, .page_number = 2, .paper_changed = true}, BlankBefore::kNone},
      {"booklet", {.booklet = true, .duplex = true, .page_number = 2, .paper_changed = true}, BlankBefore::kNone},
      {"paper change", {.duplex = true, .page_number = 4, .paper_changed = true}, BlankBefore::kSend},
      {"paper change, mode 1",
       {.duplex = true, .page_number = 4, .paper_changed = true, .no_blank_paper_out_mode = 1},
       BlankBefore::kCountOnly},
      {"paper change, mode 2",
       {.duplex = true, .page_number = 4, .paper_changed = true, .no_blank_paper_out_mode = 2},
       BlankBefore::kCountOnly},
      {"cover back, mode 0", {.duplex = true, .page_number = 2, .cover_sheet = true}, BlankBefore::kSend},
      {"cover back, mode 1",
       {.duplex = true, .page_number = 2, .cover_sheet = true, .no_blank_paper_out_mode = 1},
       BlankBefore::kCountOnly},
      {"cover back, mode 2",
       {.duplex = true, .page_number = 2, .cover_sheet = true, .no_blank_paper_out_mode = 2},
       BlankBefore::kNone},
      {"page 4 with cover", {.duplex = true, .page_number = 4, .cover_sheet = true}, BlankBefore::kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BlankBeforeBackSide(c.in), c.want);
  }
}

TEST(BlankBackRules, LandscapeBackSide) {
  struct Case {
    const char* name;
    LandscapeBackInputs in;
    LandscapeBackChange want;
  };
  const LandscapeBackInputs base{.page_number = 2, .duplex = true, .same_paper = true};
  auto with = [&](auto change) {
    LandscapeBackInputs in = base;
    change(in);
    return in;
  };
  const Case kCases[] = {
      {"even after portrait, edge 0, switch on",
       with([](auto& in) { in.landscape = true; in.landscape_backside_reverse = true; }), {true, true, false}},
      {"even after portrait, switch off", with([](auto& in) { in.landscape = true; }), {}},
      {"even after portrait, edge 1",
       with([](auto& in) { in.landscape = true; in.previous_binding_edge = 1; in.landscape_backside_reverse = true; }),
       {}},
      {"even after landscape, portrait, edge 2",
       with([](auto& in) { in.previous_landscape = true; in.previous_binding_edge = 2; }), {true, false, false}},
      {"even after landscape, landscape, edge 1",
       with([](auto& in) { in.previous_landscape = true; in.landscape = true; in.previous_binding_edge = 1; }),
       {true, true, false}},
      {"even after landscape, edge 0", with([](auto& in) { in.previous_landscape = true; in.landscape = true; }), {}},
      {"odd after portrait, landscape, edge 2",
       with([](auto& in) { in.page_number = 3; in.landscape = true; in.binding_edge = 2; }), {false, false, true}},
      {"odd after portrait, landscape, edge 3",
       with([](auto& in) { in.page_number = 3; in.landscape = true; in.binding_edge = 3; }), {}},
      {"paper changed",
       with([](auto& in) { in.same_paper = false; in.previous_landscape = true; in.previous_binding_edge = 1; }), {}},
      {"page 1", with([](auto& in) { in.page_number = 1; in.landscape = true; in.binding_edge = 1; }), {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const LandscapeBackChange got = LandscapeBackSideRule(c.in);
    EXPECT_EQ(got.sets_reverse, c.want.sets_reverse);
    EXPECT_EQ(got.reverse, c.want.reverse);
    EXPECT_EQ(got.turn_sheet, c.want.turn_sheet);
  }
}

TEST(BlankBackRules, InitialReverseAndRestoredEdge) {
  struct Case {
    bool rotate;
    LONG edge;
    LONG second;
    SHORT orientation;
    bool reverse;
    LONG restored_from_1;
  };
  constexpr Case kCases[] = {
      {true, 1, 1, 1, true, 1},   {true, 0, 1, 1, false, 1}, {false, 0, 1, 1, true, 1},
      {false, 2, 2, 2, false, 1}, {false, 3, 1, 2, false, 0}, {true, 2, 2, 1, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rotate << " " << c.edge << " " << c.second << " " << c.orientation);
    EXPECT_EQ(InitialReverse(c.rotate, c.edge, c.second, c.orientation), c.reverse);
    EXPECT_EQ(RestoredBindingEdge(1, c.second, c.orientation), c.restored_from_1);
  }
  EXPECT_EQ(SwapBindingEdge(2), 3);
  EXPECT_EQ(SwapBindingEdge(3), 2);
  EXPECT_EQ(SwapBindingEdge(0), 1);
}

}  // namespace
}  // namespace harlune
