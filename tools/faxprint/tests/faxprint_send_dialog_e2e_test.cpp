// The send-dialog hand-off on the user's road: faxprint's job on a queue
// whose settings ask for the send dialog. The application side's watch
// thread starts the program in the driver folder (a player of the send
// dialog's part, send_dialog_player.cpp), the spooler side takes the fax
// block from the job pipe, and the device gets a PJL job whose fax lines
// carry the chosen destinations, read back by the independent parser. A
// cancel, a program that ends silently and one that cannot start end the
// job cancelled, with nothing delivered. An application that ends while
// its watch thread runs ends cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "default_device.h"
#include "driver_setup/driver_install.h"
#include "job_sheets.h"
#include "pjldump/pjl_parser.h"
#include "recorded_args.h"
#include "run_program.h"
#include "send_dialog_machine.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

namespace fs = std::filesystem;
using platform::testing::RunProgram;

using FaxprintSendDialog = testing::SendDialogMachine;

TEST_F(FaxprintSendDialog, ChosenDestinationsReachTheDevicesJob) {
  InstallProgram("send");
  const auto printed = Print();
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;
  // The program was started with the send dialog's command line.
  EXPECT_EQ(platform::testing::ReadRecordedArgs(args_file_), (std::vector<std::string>{"/dn=Norvane Fax", "/srv=", "/pn=80", "/cpl=0", "/opfunc=0"}));
  const fs::path job = testing::JobFolderOf(printed.output);
  ASSERT_FALSE(job.empty()) << printed.output;
  const auto stream = testing::ReadJobStream(job);
  auto parsed = pjldump::ParseJobStream(stream);
  ASSERT_TRUE(parsed.ok());
  // The dialog's choice, once each: the program's closing "Cancel" after
  // its message cancelled nothing.
  EXPECT_EQ(pjldump::FindSetValues(*parsed.value, "FAXNUMBER"), std::vector<std::string>{"0312345678"});
  EXPECT_EQ(pjldump::FindSetValues(*parsed.value, "MAILADDRESS"), std::vector<std::string>{"TO:alice@example.com"});
  EXPECT_EQ(pjldump::FindSetValues(*parsed.value, "FAXFILEFORMAT"), std::vector<std::string>{"TIFF-S"});
  EXPECT_EQ(pjldump::FindSetValues(*parsed.value, "FAXTXREPORT"), std::vector<std::string>{"OFF"});
}

TEST_F(FaxprintSendDialog, AJobTheDialogDoesNotSendIsCancelledAndNotDelivered) {
  struct Case {
    const char* what;
    const char* role;  // the player's part, or null
    bool executable;
    std::string message;
    bool installed = true;
  };
  const Case kCases[] = {
      {"cancel in the dialog", "cancel", true, testing::kNotSentMessage},
      {"a program that ends without sending", "silent", true, testing::kNotSentMessage},
      {"a program that cannot start", "send", false, "Dorvisk cannot be started: the send dialog could not be shown"},
      // The package's own program, which faxprint installs where none is:
      // with nobody at the screen it answers the job with a cancel.
      {"the driver's program with nobody to answer it", nullptr, true, testing::kNotSentMessage},
      {"a driver package without the program", nullptr, true,
       "the send-dialog program " + (drivers_ / "Dorvisk").string() +
           " is not installed: the send dialog could not be shown and the job was cancelled",
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove(drivers_ / "Dorvisk");
    if (c.installed) {
      InstallProgram(c.role);
    } else {
      fs::remove(package_ / "Dorvisk");
    }
    // The installed copy keeps the package file's permissions.
    if (c.role != nullptr && !c.executable) ::chmod((package_ / "Dorvisk").c_str(), 0644);
    const auto printed = Print();
    EXPECT_NE(printed.exit_code, 0);
    EXPECT_NE(printed.errors.find(c.message), std::string::npos) << printed.errors;
    EXPECT_FALSE(AnyJobDelivered());
  }
}

// An application that opens a device context on the fax queue and ends at
// once: its watch thread is between connect attempts, or still reading the
// stored user, when the process ends. Under the sanitizers a thread that
// outlived the process's static state is a report and a failed exit.
TEST(FaxprintWatchThread, AnApplicationThatEndsAtOnceEndsCleanly) {
  platform::testing::TempMachineRoot root;
  const BuildPaths paths = FindBuildPaths();
  ASSERT_TRUE(driver_setup::InstallDriver(paths.driver_folder).ok);
  std::string error;
  auto device = DefaultDevice::SetUp(paths, error);
  ASSERT_TRUE(device) << error;
  // A few times, so that the end meets the thread at different steps.
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    const auto ended = RunProgram({OPEN_DEVICE_CONTEXT_PROGRAM, "Norvane Fax"});
    EXPECT_EQ(ended.exit_code, 0) << ended.errors;
    EXPECT_EQ(ended.errors, "");
  }
}

}  // namespace
}  // namespace faxprint
