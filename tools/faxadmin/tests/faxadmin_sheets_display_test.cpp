// The driver's sheets as faxadmin shows them on a display (the test's own
// Xvfb): each page photographed with ImageMagick's import (kept in the
// build's test-artefacts folder), the preview the pages draw through the
// platform's memory DCs seen on screen, a tab clicked with xdotool, and the
// sheet closed with Escape, which changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <string>

#include "run_program.h"
#include "temp_machine_root.h"
#include "x_desktop.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Screenshot;
using platform::testing::XWindow;

platform::testing::ProgramResult Faxadmin(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), FAXADMIN_PROGRAM);
  return platform::testing::RunProgram(arguments);
}

// The preview's deep blue, which nothing else on the pages has.
int PreviewPixels(const Screenshot& shot) {
  int blue = 0;
  for (std::size_t at = 0; at + 2 < shot.rgb.size(); at += 3) {
    if (shot.rgb[at] < 0x40 && shot.rgb[at + 1] < 0x40 && shot.rgb[at + 2] > 0x50) ++blue;
  }
  return blue;
}

// The summary and output pictures' deep blue covers some six in a hundred
// of the sheet's pixels; an undrawn preview leaves none.
int PreviewShare(const Screenshot& shot) { return shot.width * shot.height / 20; }

int DifferentPixels(const Screenshot& a, const Screenshot& b) {
  if (a.rgb.size() != b.rgb.size()) return static_cast<int>(std::max(a.rgb.size(), b.rgb.size()) / 3);
  int different = 0;
  for (std::size_t at = 0; at < a.rgb.size(); at += 3) {
    if (a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2]) ++different;
  }
  return different;
}

TEST(SheetsOnDisplay, TheDocumentSheetsPagesShowTheirPreviewAndEscapeChangesNothing) {
  platform::testing::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  platform::testing::TempMachineRoot root;
  ASSERT_EQ(Faxadmin({"install", DRIVER_BUILD_FOLDER}).exit_code, 0);
  ASSERT_EQ(Faxadmin({"add-port", "Device", "127.0.0.1", "9101"}).exit_code, 0);
  ASSERT_EQ(Faxadmin({"add-queue", "Fax", "Device"}).exit_code, 0);
  fs::create_directories(ARTEFACT_FOLDER);
  const std::string folder = ARTEFACT_FOLDER;

  auto sheet = std::async(std::launch::async, [] { return Faxadmin({"document-defaults", "Fax"}); });
  const XWindow window = platform::testing::WaitForNewWindow("faxadmin", {}, "Properties");
  ASSERT_FALSE(window.id.empty());
  auto preview_shown = [](const Screenshot& shot) { return PreviewPixels(shot) > PreviewShare(shot); };
  const Screenshot paper = platform::testing::WaitForPicture(window, folder + "/document-paper.png", preview_shown);
  EXPECT_GT(PreviewPixels(paper), PreviewShare(paper));

  // The second of the two tabs, in the tab strip along the top.
  platform::testing::ClickAt(window, window.width * 3 / 4, 8);
  const Screenshot fax = platform::testing::WaitForPicture(
      window, folder + "/document-fax.png", [&](const Screenshot& shot) { return DifferentPixels(paper, shot) > 1000; });
  EXPECT_GT(DifferentPixels(paper, fax), 1000);
  EXPECT_GT(PreviewPixels(fax), PreviewShare(fax));

  platform::testing::PressKeys(window, {"Escape"});
  const auto closed = sheet.get();
  EXPECT_EQ(closed.exit_code, 0) << closed.errors;
  EXPECT_EQ(closed.output, "the document defaults cancelled: nothing changed\n");
}

}  // namespace
