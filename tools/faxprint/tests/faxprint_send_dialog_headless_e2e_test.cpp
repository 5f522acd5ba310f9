// The product's main path with no display: faxprint prints to a queue set
// for the send dialog, the watch thread starts the installed Dorvisk as its
// own process, and the person at its screen is a script of user steps
// (NORVANE_USER_SCRIPT), played by the window model's headless back end on
// the program's windows. The script picks two entries of the address book
// devsim serves and a typed number, attaches a cover page with a subject and
// presses Send; the device's job holds exactly those, read back by the
// independent parser, and its pages decode. Cancel delivers nothing, and so
// does a program whose script cannot be played to its end.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "launch_test_support.h"
#include "send_dialog_machine.h"

namespace faxprint {
namespace {

using platform::testing::ScopedEnvironmentVariable;

// The send view (301): its page tabs (1001), Send (1014), Cancel (1015).
// The address-book page (501): its index tabs (1016) with a list in each
// (5001 the first), the fax-number field (1030), FAX > (1038). The
// other-settings page (401): Attach (1045), the cover pages (1047), Subject
// (1050).
std::string Lines(std::initializer_list<std::string> lines) {
  std::string script;
  for (const std::string& line : lines) script += line + "\n";
  return script;
}

const std::string kSendScript = Lines({
    "# the book's two entries and a typed number, each added as a fax destination",
    "tab 501 1016 0",
    "row 501 1016/5001 Aoki",
    "click 501 1038",
    "row 501 1016/5001 Baker",
    "click 501 1038",
    std::string("type 501 1030 ") + testing::kChosenFaxNumber,
    "click 501 1038",
    "# the other page: a cover page attached and a subject",
    "tab 301 1001 1",
    "click 401 1045",
    std::string("choose 401 1047 ") + testing::kChosenCoverPage,
    std::string("type 401 1050 ") + testing::kChosenSubject,
    "click 301 1014",
});

constexpr char kCancelScript[] =
    "row 501 1016/5001 Aoki\n"
    "click 501 1038\n"
    "click 301 1015\n";

class FaxprintSendDialogHeadless : public testing::AddressBookMachine {
 protected:
  // faxprint and the program it starts get the script (null: the variable
  // names a file that is not there); no display is named.
  platform::testing::ProgramResult PrintWithScript(const char* script) {
    std::filesystem::remove(script_file_);
    if (script != nullptr) std::ofstream(script_file_, std::ios::binary) << script;
    ScopedEnvironmentVariable named("NORVANE_USER_SCRIPT", script_file_.string());
    return Print();
  }

  // A script the program does not play to its end: what the program says.
  struct Ending {
    const char* what;
    const char* script;  // null: no script file
    std::string says;
  };
  void ExpectEachEndsSaying(const std::vector<Ending>& endings) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(ending.what);
      const auto printed = PrintWithScript(ending.script);
      EXPECT_NE(printed.errors.find(ending.says), std::string::npos) << printed.errors;
      ExpectNothingSent(printed);
    }
  }

  ScopedEnvironmentVariable no_display_{"DISPLAY", nullptr};
  ScopedEnvironmentVariable no_wayland_{"WAYLAND_DISPLAY", nullptr};
  std::filesystem::path script_file_ = scratch_.path() / "user.script";
};

TEST_F(FaxprintSendDialogHeadless, TheDestinationsCoverPageAndSubjectChosenReachTheDevice) {
  ExpectTheChosenJob(PrintWithScript(kSendScript.c_str()));
}

TEST_F(FaxprintSendDialogHeadless, CancelDeliversNothing) { ExpectNothingSent(PrintWithScript(kCancelScript)); }

// A script the program cannot read ends it at once, saying why; the job is
// cancelled and nothing is sent.
TEST_F(FaxprintSendDialogHeadless, AScriptThatCannotBeReadSendsNothing) {
  const std::string file = "user script: " + script_file_.string();
  ExpectEachEndsSaying({
      {"no script file", nullptr, file + ": the script cannot be read"},
      {"a step of no such kind", "press 301 1014\n", file + ": line 1: no such step \"press\""},
      {"an id out of range", "row 501 1016/5001 Aoki\nclick 301 70000\n",
       file + ": line 2: the control is not a path of at most 8 ids from 1 to 65535"},
  });
}

// A step whose control never gets ready within the script's deadline, and a
// program that runs on after the last step, end the program, saying which
// step and why; the job is cancelled and nothing is sent. Each first waits
// for the book, so that the short deadline is the failing step's alone.
TEST_F(FaxprintSendDialogHeadless, AStepThatCannotBeTakenEndsTheProgramAndSendsNothing) {
  ExpectEachEndsSaying({
      {"no such control", "row 501 1016/5001 Aoki\ndeadline 1\nclick 301 999\n",
       "user script: line 3 (click 301 999) not taken after 1 s: control 999 does not exist"},
      {"no such dialog", "row 501 1016/5001 Aoki\ndeadline 1\nclick 777 1014\n",
       "user script: line 3 (click 777 1014) not taken after 1 s: dialog 777 is not shown"},
      // Send waits for a destination in the lists: a row picked is not one.
      {"a control that stays disabled", "row 501 1016/5001 Aoki\ndeadline 1\nclick 301 1014\n",
       "user script: line 3 (click 301 1014) not taken after 1 s: the control is not shown and enabled"},
      // Kato is under another index tab.
      {"a row the list never has", "row 501 1016/5001 Aoki\ndeadline 1\nrow 501 1016/5001 Kato\n",
       "user script: line 3 (row 501 1016/5001 Kato) not taken after 1 s: the list has no row that reads \"Kato\""},
      {"a program left open", "row 501 1016/5001 Aoki\nwait 301 1001\ndeadline 1\n",
       "user script: every step is taken, but the program still runs after 1 s"},
  });
}

}  // namespace
}  // namespace faxprint
