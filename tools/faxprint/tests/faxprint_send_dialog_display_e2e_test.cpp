// The product's main path on a display (the test's own Xvfb): faxprint
// prints to a queue set for the send dialog, the watch thread starts the
// installed Dorvisk, which shows its send dialog through the GTK view with
// the address book devsim serves. The test, as the person at the screen,
// clicks two entries of the book and adds them, types a fax number and adds
// it, attaches a cover page with a subject on the other page and presses
// Send; the device's job holds exactly those destinations, the cover page
// and the subject, read back by the independent parser, and its pages
// decode. Cancel delivers nothing and ends the job cancelled.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>

#include "dialog_layout.h"
#include "run_program.h"
#include "send_dialog_machine.h"
#include "x_desktop.h"
#include "xvfb_display.h"

namespace faxprint {
namespace {

namespace fs = std::filesystem;
using platform::testing::BaseUnits;
using platform::testing::DialogRect;
using platform::testing::Screenshot;
using platform::testing::XWindow;

// The send view (301), which fills the send window: its size, its page
// tabs, Send and Cancel.
constexpr int kViewWidth = 541, kViewHeight = 354;
constexpr DialogRect kPageTabs{4, 3, 327, 319};
constexpr DialogRect kSendButton{327, 329, 84, 16};
constexpr DialogRect kCancelButton{438, 329, 84, 16};
// The address-book page (501): the index tabs, whose lists lie in them, the
// fax-number field and FAX >.
constexpr DialogRect kIndexTabs{10, 12, 305, 138};
constexpr DialogRect kFaxNumber{72, 212, 150, 12};
constexpr DialogRect kAddFax{236, 211, 64, 14};
// The other-settings page (401): Attach, the cover-page list and Subject.
constexpr DialogRect kAttach{44, 34, 120, 10};
constexpr DialogRect kCoverPages{62, 63, 240, 12};
constexpr DialogRect kSubject{62, 106, 240, 14};

// Where the view puts a page in its tab control, and a list in the index
// tabs; a list view's header and row heights, as the view draws them.
constexpr int kPageLeft = 6, kPageTop = 22;
constexpr int kListLeft = 6, kListTop = 32;
constexpr int kListHeader = 18, kListRow = 17;

// A point of the screen the test clicks, in the send window's client area.
struct Point {
  int x, y;
};

class FaxprintSendDialogOnDisplay : public testing::AddressBookMachine {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << display_.error();
    fs::create_directories(ARTEFACT_FOLDER);
    ASSERT_NO_FATAL_FAILURE(testing::AddressBookMachine::SetUp());
  }

  // faxprint's job, running while the test acts; the send window once the
  // watch thread has started the program.
  void StartPrinting() {
    printed_ = std::async(std::launch::async, [this] { return Print(); });
    window_ = platform::testing::WaitForNewWindow("Dorvisk", {});
    if (window_.id.empty()) FAIL() << "the send dialog never showed: " << EndOfPrinting().errors;
    // The window is as large as the view's template in the dialog font's
    // units: the units, rounded as MapDialogRect rounds.
    units_ = BaseUnits{(window_.width * 4 + kViewWidth / 2) / kViewWidth,
                       (window_.height * 8 + kViewHeight / 2) / kViewHeight};
  }

  // A place in the view, in a page or in the list of the first index tab.
  Point InView(const DialogRect& r) const { return {units_.CenterX(r), units_.CenterY(r)}; }
  Point InPage(const DialogRect& r) const {
    return {units_.Left(kPageTabs) + kPageLeft + units_.CenterX(r), units_.Top(kPageTabs) + kPageTop + units_.CenterY(r)};
  }
  Point ListRow(int row) const {
    const Point tabs{units_.Left(kPageTabs) + kPageLeft + units_.Left(kIndexTabs),
                     units_.Top(kPageTabs) + kPageTop + units_.Top(kIndexTabs)};
    return {tabs.x + kListLeft + 120, tabs.y + kListTop + kListHeader + kListRow * row + kListRow / 2};
  }
  // The page tabs are as wide as the tab control divided between them.
  Point PageTab(int tab) const {
    const int width = (units_.Right(kPageTabs) - units_.Left(kPageTabs)) / 2;
    return {units_.Left(kPageTabs) + width * tab + width / 2, units_.Top(kPageTabs) + 10};
  }

  void Click(Point at) const { platform::testing::ClickAt(window_, at.x, at.y); }

  // The address book is in once the first row of the first index tab shows
  // its cells.
  bool WaitForTheBook() const {
    const Point row = ListRow(0);
    auto filled = [row](const Screenshot& s) { return s.DarkPixels(row.x - 100, row.y - 6, row.x + 100, row.y + 6) > 20; };
    return filled(platform::testing::WaitForPicture(window_, std::string(ARTEFACT_FOLDER) + "/send-dialog-opened.png",
                                                    filled));
  }

  // Waits until a place of the shown page holds ink: the page is up, or the
  // control there has become usable (a disabled one is drawn in grey). The
  // next click would otherwise be lost while the program still catches up.
  bool WaitForInkInPage(const DialogRect& r, const std::string& name) const {
    const int left = units_.Left(kPageTabs) + kPageLeft + units_.Left(r);
    const int top = units_.Top(kPageTabs) + kPageTop + units_.Top(r);
    const int right = units_.Left(kPageTabs) + kPageLeft + units_.Right(r);
    const int bottom = units_.Top(kPageTabs) + kPageTop + units_.Bottom(r);
    auto inked = [=](const Screenshot& s) { return s.DarkPixels(left, top, right, bottom) > 10; };
    return inked(platform::testing::WaitForPicture(window_, std::string(ARTEFACT_FOLDER) + "/" + name + ".png", inked));
  }

  // The job's end; a send window that stays is closed so that the test
  // fails instead of hanging.
  platform::testing::ProgramResult Finish() {
    if (!platform::testing::WaitUntilGone("Dorvisk", window_)) platform::testing::PressCloseBox(window_);
    return EndOfPrinting();
  }

  // faxprint's result. A send dialog of this machine that neither shows nor
  // ends would hold the job for the dialog's whole wait: after two minutes
  // it is stopped, the job ends cancelled and the test fails, instead of
  // hanging without a word.
  platform::testing::ProgramResult EndOfPrinting() {
    if (printed_.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
      const std::string program = root_.path().string() + "/.*Dorvisk";
      ADD_FAILURE() << "the send dialog neither showed nor ended; it is stopped\n" << StacksOf(program);
      platform::testing::RunProgram({"pkill", "-KILL", "-f", program});
    }
    return printed_.get();
  }

  // Where each thread of the programs matching `pattern` stands.
  static std::string StacksOf(const std::string& pattern) {
    std::istringstream pids(platform::testing::RunProgram({"pgrep", "-f", pattern}).output);
    std::string stacks;
    for (std::string pid; pids >> pid;) {
      stacks += "process " + pid + ":\n" +
                platform::testing::RunProgram({"gdb", "-batch", "-p", pid, "-ex", "thread apply all bt"}).output;
    }
    return stacks;
  }

  platform::testing::XvfbDisplay display_;
  BaseUnits units_;
  std::future<platform::testing::ProgramResult> printed_;
  XWindow window_;
};

TEST_F(FaxprintSendDialogOnDisplay, TheDestinationsCoverPageAndSubjectChosenOnScreenReachTheDevice) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  EXPECT_TRUE(WaitForTheBook()) << "the address book never filled the list";

  // Two entries of the book, one at a time, and a typed number.
  Click(ListRow(0));
  Click(InPage(kAddFax));
  Click(ListRow(1));
  Click(InPage(kAddFax));
  Click(InPage(kFaxNumber));
  platform::testing::TypeText(window_, testing::kChosenFaxNumber);
  Click(InPage(kAddFax));
  // The other page: a cover page attached, the second of the list, and a
  // subject.
  Click(PageTab(1));
  EXPECT_TRUE(WaitForInkInPage(kAttach, "send-dialog-other-page")) << "the other page never showed";
  Click(InPage(kAttach));
  EXPECT_TRUE(WaitForInkInPage(kCoverPages, "send-dialog-attached")) << "Attach never made the cover pages usable";
  Click(InPage(kCoverPages));
  platform::testing::PressKeys(window_, {"Down", "Return"});
  Click(InPage(kSubject));
  platform::testing::TypeText(window_, testing::kChosenSubject);
  platform::testing::TakeSettledScreenshot(window_, std::string(ARTEFACT_FOLDER) + "/send-dialog-before-send.png");
  Click(PageTab(0));
  const Screenshot destinations =
      platform::testing::TakeSettledScreenshot(window_, std::string(ARTEFACT_FOLDER) + "/send-dialog-destinations.png");
  // The book's entries have no company: their company cells stay blank, and
  // the hidden columns before them show nothing either.
  const Point name = ListRow(0);
  EXPECT_EQ(destinations.DarkPixels(name.x - 116, name.y - 6, name.x - 30, name.y + 6), 0);
  Click(InView(kSendButton));

  ExpectTheChosenJob(Finish());
}

TEST_F(FaxprintSendDialogOnDisplay, CancelOnScreenDeliversNothing) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  EXPECT_TRUE(WaitForTheBook());
  Click(ListRow(0));
  Click(InPage(kAddFax));
  Click(InView(kCancelButton));

  ExpectNothingSent(Finish());
}

}  // namespace
}  // namespace faxprint
