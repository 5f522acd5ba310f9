// The program as the driver starts it, with nobody at the screen: whatever
// its mode, the job hears an answer and the program ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "job_pipe_recorder.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace dorvisk {
namespace {

TEST(DorviskProgram, WithoutAUserEveryModeAnswersTheJobWithCancel) {
  const char* const modes[] = {"/mode=0", "/mode=1"};
  for (const char* mode : modes) {
    SCOPED_TRACE(mode);
    platform::testing::TempMachineRoot root;
    testing::JobPipeRecorder pipe;
    const auto run = platform::testing::RunProgram({DORVISK_PROGRAM, mode, "/dn=Fax", "/contents=0"});
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(pipe.Bytes(), "Cancel");
  }
}

// A display that is named but does not open shows the send dialog to
// nobody: the job hears its cancel at once instead of waiting for a window
// nobody sees.
TEST(DorviskProgram, ADisplayThatDoesNotOpenAnswersTheJobWithCancel) {
  const char* before = std::getenv("DISPLAY");
  const std::string kept = before ? before : "";
  ::setenv("DISPLAY", ":9876", 1);  // no server listens there
  platform::testing::TempMachineRoot root;
  testing::JobPipeRecorder pipe;
  const auto run = platform::testing::RunProgram({DORVISK_PROGRAM, "/mode=0", "/dn=Fax"});
  if (before) ::setenv("DISPLAY", kept.c_str(), 1);
  else ::unsetenv("DISPLAY");
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("display :9876 does not open"), std::string::npos) << run.errors;
  EXPECT_EQ(pipe.Bytes(), "Cancel");
}

}  // namespace
}  // namespace dorvisk
