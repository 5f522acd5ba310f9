// A program played by a script of user steps (user_script_program.cpp): the
// steps reach modal dialogs, one opened from another, as a person's input
// would (the lists tell of each new choice); a step that cannot be taken,
// or one left when the program ends, ends the program saying why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launch_test_support.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

using platform::testing::ScopedEnvironmentVariable;

class UserScriptProgram : public ::testing::Test {
 protected:
  platform::testing::ProgramResult Run(const char* script) {
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << script;
    ScopedEnvironmentVariable named("NORVANE_USER_SCRIPT", file_.string());
    return platform::testing::RunProgram({USER_SCRIPT_PROGRAM});
  }

  ScopedEnvironmentVariable no_display_{"DISPLAY", nullptr};
  platform::testing::TempFolder folder_;
  std::filesystem::path file_ = folder_.path() / "user.script";
};

TEST_F(UserScriptProgram, TheStepsActOnTheDialogsAsAPersonWould) {
  const auto ran = Run(
      "type 300 301 Alice\n"
      "# More... is enabled by the name; its dialog is 310\n"
      "click 300 304\n"
      "type 310 311 by Friday\n"
      "click 310 1\n"
      "row 300 302 Blue\n"
      "choose 300 303 Large\n"
      "choose 300 303 Medium\n"
      "click 300 1\n");
  EXPECT_EQ(ran.exit_code, 0) << ran.errors;
  // The drop-down list moved a line a key: three down to Large, one back up.
  EXPECT_EQ(ran.output,
            "result=1 name=Alice colour=Blue size=Medium note=by Friday colour_changes=1 size_changes=4\n");
  EXPECT_EQ(ran.errors, "");
}

TEST_F(UserScriptProgram, AStepThatCannotBeTakenEndsTheProgramSayingWhy) {
  struct Case {
    const char* script;
    const char* says;
  };
  // Each first takes a step on the dialog, so that the short deadline is the
  // failing step's alone; More... stays disabled without a name.
  constexpr Case kCases[] = {
      {"row 300 302 Red\ndeadline 1\nclick 300 304\n",
       "user script: line 3 (click 300 304) not taken after 1 s: the control is not shown and enabled"},
      {"row 300 302 Red\ndeadline 1\nrow 300 302 Purple\n",
       "user script: line 3 (row 300 302 Purple) not taken after 1 s: the list has no row that reads \"Purple\""},
      {"row 300 302 Red\ndeadline 1\nchoose 300 303 Huge\n",
       "user script: line 3 (choose 300 303 Huge) not taken after 1 s: the combo box has no line \"Huge\""},
      {"row 300 302 Red\ndeadline 1\ntab 300 303 0\n",
       "user script: line 3 (tab 300 303 0) not taken after 1 s: the tab control has no tab 0"},
      {"row 300 302 Red\ndeadline 1\nclick 300 305\n",
       "user script: line 3 (click 300 305) not taken after 1 s: control 305 does not exist"},
      {"click 300 2\nclick 310 1\n", "user script: the program ended before line 2 (click 310 1) was taken"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    const auto ran = Run(c.script);
    EXPECT_EQ(ran.exit_code, 3);
    EXPECT_NE(ran.errors.find(c.says), std::string::npos) << ran.errors;
  }
}

}  // namespace
