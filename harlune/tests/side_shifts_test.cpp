// The binding margins of the two sides of a sheet, by binding edge.
#include <gtest/gtest.h>

#include "pdev_settings_load.h"

namespace harlune {
namespace {

TEST(SideShifts, EachEdgeMovesBothSidesAwayFromIt) {
  struct Case {
    LONG edge;
    SideShifts expected;
  };
  // Front margin 20 pixels (10/100 inch at 200 dpi), back margin 7.
  const Case cases[] = {
      {0, {0, 20, 0, -7}}, {1, {20, 0, -7, 0}}, {2, {-20, 0, 7, 0}},
      {3, {0, -20, 0, 7}}, {-1, {}},           {4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    EXPECT_EQ(SideShiftsFor(c.edge, 20, 7), c.expected);
  }
}

}  // namespace
}  // namespace harlune
