// The driver's sheets as faxadmin shows them on a display (the test's own
// Xvfb): each page photographed with ImageMagick's import (kept in the
// build's test-artefacts folder), the preview the pages draw through the
// platform's memory DCs seen on screen, the Paper page's controls at their
// template places with their texts inside them, a tab clicked with xdotool,
// and the sheet closed with Escape or its close box, which change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <string>

#include "dialog_layout.h"
#include "run_program.h"
#include "temp_machine_root.h"
#include "x_desktop.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::BaseUnits;
using platform::testing::DialogRect;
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

using platform::testing::kSheetPageLeft;
using platform::testing::kSheetPageTop;
// The settings pages' template.
constexpr DialogRect kSettingsPage{0, 0, 252, 228};

// A queue on a port nobody answers, in a machine root of the test's own.
class SheetsOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << display_.error();
    ASSERT_EQ(Faxadmin({"install", DRIVER_BUILD_FOLDER}).exit_code, 0);
    ASSERT_EQ(Faxadmin({"add-port", "Device", "127.0.0.1", "9101"}).exit_code, 0);
    ASSERT_EQ(Faxadmin({"add-queue", "Fax", "Device"}).exit_code, 0);
    fs::create_directories(ARTEFACT_FOLDER);
  }

  // faxadmin showing the sheet of `command` for the queue, and its window.
  XWindow OpenSheet(const std::string& command) {
    sheet_ = std::async(std::launch::async, [command] { return Faxadmin({command, "Fax"}); });
    return platform::testing::WaitForNewWindow("faxadmin", {}, "Properties");
  }

  platform::testing::XvfbDisplay display_;
  platform::testing::TempMachineRoot root_;
  const std::string folder_ = ARTEFACT_FOLDER;
  std::future<platform::testing::ProgramResult> sheet_;
};

auto PreviewShown() {
  return [](const Screenshot& shot) { return PreviewPixels(shot) > PreviewShare(shot); };
}

// The Paper page as its template places it at the display's dialog font: the
// sheet as wide as the page, and each control's text drawn inside its
// control, clear of the right edge (a control wider than its template, or
// a page measured in other units than the frame, puts text there or past
// it). The close box then cancels the sheet.
TEST_F(SheetsOnDisplay, ThePaperPagesTextsFitTheirTemplatePlacesAndTheCloseBoxCancels) {
  const BaseUnits units = platform::testing::MeasureDialogFont();
  ASSERT_GT(units.x, 0);
  const XWindow window = OpenSheet("document-defaults");
  ASSERT_FALSE(window.id.empty());
  const Screenshot paper =
      platform::testing::WaitForPicture(window, folder_ + "/document-paper-layout.png", PreviewShown());
  EXPECT_EQ(paper.width, units.Right(kSettingsPage) + 2 * kSheetPageLeft);
  EXPECT_GT(paper.height, units.Bottom(kSettingsPage) + kSheetPageTop);

  struct Control {
    const char* text;
    DialogRect place;  // in the page
  };
  constexpr Control kControls[] = {
      {"Portrait", {134, 76, 44, 10}},
      {"Landscape", {198, 76, 46, 10}},
      {"Zoom", {118, 112, 40, 10}},
      {"% (25 - 400)", {192, 112, 52, 8}},
      {"Fit to Paper Size", {118, 128, 120, 10}},
      {"Restore Defaults", {110, 210, 70, 14}},
      {"About...", {186, 210, 60, 14}},
  };
  for (const Control& control : kControls) {
    SCOPED_TRACE(control.text);
    const int left = kSheetPageLeft + units.Left(control.place), right = kSheetPageLeft + units.Right(control.place);
    const int top = kSheetPageTop + units.Top(control.place), bottom = kSheetPageTop + units.Bottom(control.place);
    EXPECT_GT(paper.DarkPixels(left, top, right, bottom), 15);
    EXPECT_EQ(paper.DarkPixels(right - 2, top, right + 3, bottom), 0);
  }

  ASSERT_TRUE(platform::testing::PressCloseBox(window));
  const auto closed = sheet_.get();
  EXPECT_EQ(closed.exit_code, 0) << closed.errors;
  EXPECT_EQ(closed.output, "the document defaults cancelled: nothing changed\n");
}

TEST_F(SheetsOnDisplay, TheDocumentSheetsPagesShowTheirPreviewAndEscapeChangesNothing) {
  const XWindow window = OpenSheet("document-defaults");
  ASSERT_FALSE(window.id.empty());
  const std::string& folder = folder_;
  const Screenshot paper = platform::testing::WaitForPicture(window, folder + "/document-paper.png", PreviewShown());
  EXPECT_GT(PreviewPixels(paper), PreviewShare(paper));

  // The second of the two tabs, in the tab strip along the top.
  platform::testing::ClickAt(window, window.width * 3 / 4, 8);
  const Screenshot fax =
      platform::testing::WaitForPicture(window, folder + "/document-fax.png",
                                        [&](const Screenshot& shot) { return DifferentPixels(paper, shot) > 1000; });
  EXPECT_GT(DifferentPixels(paper, fax), 1000);
  EXPECT_GT(PreviewPixels(fax), PreviewShare(fax));

  platform::testing::PressKeys(window, {"Escape"});
  const auto closed = sheet_.get();
  EXPECT_EQ(closed.exit_code, 0) << closed.errors;
  EXPECT_EQ(closed.output, "the document defaults cancelled: nothing changed\n");
}

// The device sheet's two pages photographed (kept as artefacts): each at
// the sheet's size, its texts where its template puts them and nothing
// below them, the HTTP port field showing a number; Escape changes nothing.
TEST_F(SheetsOnDisplay, TheDeviceSheetsPagesShowTheirTemplates) {
  const BaseUnits units = platform::testing::MeasureDialogFont();
  ASSERT_GT(units.x, 0);
  sheet_ = std::async(std::launch::async, [] { return Faxadmin({"properties", "Fax"}); });
  const XWindow window = platform::testing::WaitForNewWindow("faxadmin", {});
  ASSERT_FALSE(window.id.empty());
  auto text_in = [&](const Screenshot& shot, const DialogRect& place) {
    return shot.DarkPixels(kSheetPageLeft + units.Left(place), kSheetPageTop + units.Top(place),
                           kSheetPageLeft + units.Right(place), kSheetPageTop + units.Bottom(place));
  };
  // The Communication page: its label, the port field with the port's
  // number, the range after it; nothing below them.
  constexpr DialogRect kPortLabel{10, 12, 120, 8}, kPortField{10, 24, 40, 12}, kPortRange{56, 26, 80, 8};
  constexpr DialogRect kBelowThePort{10, 40, 236, 180};
  const Screenshot communication =
      platform::testing::WaitForPicture(window, folder_ + "/device-communication.png",
                                        [&](const Screenshot& shot) { return text_in(shot, kPortField) > 10; });
  EXPECT_EQ(communication.width, units.Right(kSettingsPage) + 2 * kSheetPageLeft);
  EXPECT_GT(communication.height, units.Bottom(kSettingsPage) + kSheetPageTop);
  EXPECT_GT(text_in(communication, kPortLabel), 30);
  EXPECT_GT(text_in(communication, kPortField), 10);
  EXPECT_GT(text_in(communication, kPortRange), 20);
  EXPECT_EQ(text_in(communication, kBelowThePort), 0);

  // The About page, the second tab: the driver's name, version and maker
  // line by line.
  platform::testing::ClickAt(window, window.width * 3 / 4, 8);
  constexpr DialogRect kDriverName{20, 20, 212, 10}, kVersion{20, 34, 212, 10}, kMaker{20, 76, 212, 10};
  constexpr DialogRect kBelowTheMaker{20, 90, 212, 130};
  const Screenshot about = platform::testing::WaitForPicture(
      window, folder_ + "/device-about.png", [&](const Screenshot& shot) { return text_in(shot, kVersion) > 20; });
  EXPECT_EQ(about.width, communication.width);
  EXPECT_EQ(about.height, communication.height);
  EXPECT_GT(text_in(about, kDriverName), 20);
  EXPECT_GT(text_in(about, kVersion), 20);
  EXPECT_GT(text_in(about, kMaker), 20);
  EXPECT_EQ(text_in(about, kBelowTheMaker), 0);

  platform::testing::PressKeys(window, {"Escape"});
  const auto closed = sheet_.get();
  EXPECT_EQ(closed.exit_code, 0) << closed.errors;
  EXPECT_EQ(closed.output, "the printer's properties cancelled: nothing changed\n");
}

}  // namespace
