// The rendering plug-in's DEVMODE check against the user interface's: the
// three places where they differ.
#include <gtest/gtest.h>

#include "driver_common/devmode_validate.h"
#include "driver_common/paper_tables.h"
#include "settings_test_support.h"

namespace driver_common {
namespace {

TEST(RenderingDevModeCheck, DiffersInResolutionZoomAndBookletTurn) {
  test::SettingsEnvironment environment(1);
  ASSERT_NE(FitZoom(kOwnCodeA4, kOwnCodeLetter), 1000) << "the case must tell the two checks apart";
  struct Outcome {
    SHORT quality;
    SHORT y_resolution;
    LONG zoom;
    LONG binding_position;
    LONG binding_edge;
  };
  struct Case {
    DevModeCheck check;
    Outcome expected;
  };
  const Case kCases[] = {
      {DevModeCheck::kUserInterface, {400, 400, FitZoom(kOwnCodeA4, kOwnCodeLetter), 0, 1}},
      {DevModeCheck::kRendering, {200, 200, 1000, 2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.check));
    auto devmode = test::MakeDefaultDevMode();
    devmode->dm.dmPrintQuality = 300;
    devmode->dm.dmYResolution = 300;
    DRVBLOCKS& b = devmode->Blocks;
    b.DocumentSize = kOwnCodeA4;
    b.PaperSize = kOwnCodeLetter;
    b.PaperSizeFlag = 1;
    b.FitToPaper = 1;
    b.Zoom = 1000;
    b.Nup = 1;
    b.Duplex = 1;
    b.BookletPaper = 6;
    b.Orientation = 1;
    b.BindingPosition = 2;
    b.BindingEdge = 3;
    ASSERT_TRUE(ValidateDevMode(*devmode, c.check));
    EXPECT_EQ(devmode->dm.dmPrintQuality, c.expected.quality);
    EXPECT_EQ(devmode->dm.dmYResolution, c.expected.y_resolution);
    EXPECT_EQ(b.Zoom, c.expected.zoom);
    EXPECT_EQ(b.BookletPaper, 6);
    EXPECT_EQ(b.BindingPosition, c.expected.binding_position);
    EXPECT_EQ(b.BindingEdge, c.expected.binding_edge);
  }
}

TEST(RenderingDevModeCheck, ReadsResolutionCodes) {
  struct Case {
    SHORT quality;
    SHORT expected;
  };
  constexpr Case kCases[] = {{200, 200}, {400, 400}, {600, 600}, {DMRES_LOW, 400}, {DMRES_MEDIUM, 600},
                             {DMRES_DRAFT, 200}, {DMRES_HIGH, 200}, {300, 200}, {0, 200}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.quality);
    EXPECT_EQ(RenderingResolution(c.quality), c.expected);
  }
}

}  // namespace
}  // namespace driver_common
