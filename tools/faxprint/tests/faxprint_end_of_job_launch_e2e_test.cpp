// The program the spooler side starts after a job that printed without the
// send dialog, on the user's road: faxprint's job, the rendering plug-in's
// end of the job, and the package's program (a player that records its
// arguments). With the extended fax functions a job that saves into a box
// starts the result notice; every other job starts the device's login page
// in the browser, whose address carries the job's digest when the settings
// name a user, the same digest as the job's own DIGEST line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "driver_common/printer_handle.h"
#include "classes_default.h"
#include "driver_setup/driver_install.h"
#include "job_sheets.h"
#include "pjldump/pjl_parser.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "queue_devmode.h"
#include "recorded_args.h"
#include "send_dialog_machine.h"

namespace faxprint {
namespace {

namespace fs = std::filesystem;

// The program is started after the job is closed and after the [SLEEP]
// pause, and goes on by itself: its arguments are looked for until they
// come, within a bound far beyond that pause.
std::vector<std::string> ArgsOnceWritten(const fs::path& file) {
  for (int look = 0; look < 600 && !fs::exists(file); ++look) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return platform::testing::ReadRecordedArgs(file);
}

// The browser that URLs of the web open with, as the shell registers it.
void RegisterBrowser(const char16_t* command) {
  platform::testing::SetClassesDefault(u"HTTP\\shell\\open\\command", command);
}

class FaxprintEndOfJobLaunch : public testing::SendDialogMachine {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SendDialogMachine::SetUp());
    InstallProgram("silent");
    // The transmission-result count the notice polls with, in the
    // package's own Vantor.ini.
    fs::remove(package_ / "Vantor.ini");
    std::ofstream(package_ / "Vantor.ini", std::ios::binary) << "[OptionalFunction]\r\nTransmitResultCount=5\r\n";
    ASSERT_TRUE(driver_setup::InstallDriver(package_).ok);
    ASSERT_NO_FATAL_FAILURE(RegisterBrowser(u"\"/opt/web browser/browse\" %1"));
  }

  // The queue's extended fax functions (bit 0 of OptionalFunction), as the
  // model discovery stores them.
  void SetOptionalFunction(DWORD value) {
    driver_common::ScopedPrinter printer(testing::kSendDialogQueue, PRINTER_ALL_ACCESS);
    ASSERT_TRUE(printer.is_open());
    ASSERT_EQ(SetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"OptionalFunction"), REG_DWORD,
                              reinterpret_cast<LPBYTE>(&value), sizeof value),
              ERROR_SUCCESS);
  }

  // The job's own DIGEST line, read back by the independent parser.
  std::string DigestOfJob(const std::string& output) {
    const fs::path job = testing::JobFolderOf(output);
    EXPECT_FALSE(job.empty()) << output;
    const auto stream = testing::ReadJobStream(job);
    auto parsed = pjldump::ParseJobStream(stream);
    EXPECT_TRUE(parsed.ok());
    if (!parsed.ok()) return {};
    return pjldump::FindSetValue(*parsed.value, "DIGEST").value_or("");
  }
};

TEST_F(FaxprintEndOfJobLaunch, AJobSavedIntoABoxStartsTheResultNotice) {
  SetOptionalFunction(1);
  testing::ChangeQueueDevMode(testing::kSendDialogQueue, [](DRVDEVMODE& devmode) {
    devmode.Blocks.SimpleMode = 0;
    devmode.Blocks.JobType = 1;  // save in the user box
    devmode.Blocks.SuccessDialog = 1;
  });
  const auto printed = Print();
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;
  const auto args = ArgsOnceWritten(args_file_);
  ASSERT_EQ(args.size(), 9u);
  EXPECT_EQ(args[0], "/mode=2");
  EXPECT_EQ(args[1], "/srv=127.0.0.1");  // the device behind the queue's port
  EXPECT_EQ(args[2], "/pn=80");
  EXPECT_TRUE(std::regex_match(args[3], std::regex("/clientip=[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"))) << args[3];
  EXPECT_TRUE(std::regex_match(args[4], std::regex("/jobid=[0-9]{8}"))) << args[4];
  EXPECT_EQ(args[5], "/contents=1");
  EXPECT_EQ(args[6], "/resultdisplay=1");
  EXPECT_EQ(args[7], "/dn=Norvane Fax");
  EXPECT_EQ(args[8], "/trcount=5");
}

TEST_F(FaxprintEndOfJobLaunch, AnyOtherJobStartsTheLoginPageWithTheJobsDigestWhenAUserIsNamed) {
  struct Case {
    const char* what;
    DWORD optional_function;
    bool user_named;
  };
  constexpr Case kCases[] = {
      {"extended functions, a send job, a user named", 1, true},
      {"no extended functions, a user named", 0, true},
      {"no extended functions, no user named", 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove(args_file_);
    SetOptionalFunction(c.optional_function);
    testing::ChangeQueueDevMode(testing::kSendDialogQueue, [&](DRVDEVMODE& devmode) {
      devmode.Blocks.SimpleMode = 0;
      devmode.Blocks.JobType = 0;
      if (!c.user_named) {
        std::fill(std::begin(devmode.Blocks.UserInfo.User.UserName), std::end(devmode.Blocks.UserInfo.User.UserName),
                  u'\0');
      }
    });
    const auto printed = Print();
    ASSERT_EQ(printed.exit_code, 0) << printed.errors;
    const auto args = ArgsOnceWritten(args_file_);
    ASSERT_EQ(args.size(), 2u);
    // The shell's command for the web, as the page-image library reads it.
    EXPECT_EQ(args[0], "/ierun=/OPT/WEB BROWSER/BROWSE");
    std::smatch url;
    ASSERT_TRUE(std::regex_match(args[1], url,
                                 std::regex("/url=http://127\\.0\\.0\\.1:80/FAXLOGIN\\.HTM\\?SERVICENO=[0-9]{8}"
                                            "&SENDERIP=[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+(&DIGEST=(.*))?")))
        << args[1];
    EXPECT_EQ(url[1].matched, c.user_named);
    if (c.user_named) {
      EXPECT_NE(url[2].str(), "");
      EXPECT_EQ(url[2].str(), DigestOfJob(printed.output));
    }
  }
}

}  // namespace
}  // namespace faxprint
