// The document sheet on a display (the test's own Xvfb) on the user's whole
// path: faxadmin document-defaults shows the queue's sheet, the Paper page's
// resolution is chosen in its drop-down list with the mouse and the keys and
// OK is clicked, and the next job faxprint prints reaches devsim at that
// resolution.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "dialog_layout.h"
#include "job_sheets.h"
#include "pjldump/pjl_parser.h"
#include "run_program.h"
#include "temp_machine_root.h"
#include "x_desktop.h"
#include "xvfb_display.h"

namespace faxprint {
namespace {

using platform::testing::DialogRect;
using platform::testing::kSheetButtonGap;
using platform::testing::kSheetMargin;
using platform::testing::kSheetPageLeft;
using platform::testing::kSheetPageTop;
using platform::testing::RunProgram;
using platform::testing::XWindow;

// The Paper page's resolution list (closed, one line high) and the frame's
// buttons: the document sheet has OK and Cancel along the bottom right.
constexpr DialogRect kResolutionList{128, 160, 118, 12};
constexpr DialogRect kFrameButton{24, 180, 50, 14};

std::string JobResolution() {
  auto printed = RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
  EXPECT_EQ(printed.exit_code, 0) << printed.errors;
  const auto folder = testing::JobFolderOf(printed.output);
  if (folder.empty()) return "no job: " + printed.output;
  auto parsed = pjldump::ParseJobStream(testing::ReadJobStream(folder));
  if (!parsed.ok()) return "no PJL";
  return pjldump::FindSetValue(*parsed.value, "RESOLUTION").value_or("");
}

TEST(FaxprintDisplayEndToEnd, AResolutionChosenInTheSheetOnADisplayReachesTheNextJob) {
  platform::testing::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  platform::testing::TempMachineRoot root;
  // The default device and its queue, and the resolution jobs have so far.
  ASSERT_EQ(JobResolution(), "200");
  const platform::testing::BaseUnits units = platform::testing::MeasureDialogFont();
  ASSERT_GT(units.x, 0);
  std::filesystem::create_directories(ARTEFACT_FOLDER);

  auto sheet = std::async(std::launch::async, [] {
    return RunProgram({FAXADMIN_PROGRAM, "document-defaults", "Norvane Fax"});
  });
  const XWindow window = platform::testing::WaitForNewWindow("faxadmin", {}, "Properties");
  ASSERT_FALSE(window.id.empty());
  platform::testing::TakeSettledScreenshot(window, std::string(ARTEFACT_FOLDER) + "/sheet-before-choice.png");
  // The list opens under the pointer with its chosen line (200 dpi) there;
  // Down and Return choose the next line, 400 dpi.
  platform::testing::ClickAt(window, kSheetPageLeft + units.CenterX(kResolutionList),
                             kSheetPageTop + units.CenterY(kResolutionList));
  platform::testing::PressKeys(window, {"Down", "Return"});
  platform::testing::TakeSettledScreenshot(window, std::string(ARTEFACT_FOLDER) + "/sheet-400-dpi.png");
  const int button_width = units.Right(kFrameButton) - units.Left(kFrameButton);
  const int ok_right = window.width - kSheetMargin - button_width - kSheetButtonGap;
  const int button_top = window.height - kSheetMargin - (units.Bottom(kFrameButton) - units.Top(kFrameButton));
  platform::testing::ClickAt(window, ok_right - button_width / 2, button_top + 8);
  // A sheet that stays open is cancelled, so that the test fails instead of
  // hanging.
  if (!platform::testing::WaitUntilGone("faxadmin", window)) platform::testing::PressKeys(window, {"Escape"});

  const auto closed = sheet.get();
  EXPECT_EQ(closed.exit_code, 0) << closed.errors;
  EXPECT_EQ(closed.output, "the document defaults applied\n");
  EXPECT_EQ(JobResolution(), "400");
}

}  // namespace
}  // namespace faxprint
