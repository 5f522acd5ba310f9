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
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "default_device.h"
#include "devsim_process.h"
#include "driver_common/auth_bridges.h"
#include "driver_common/printer_handle.h"
#include "driver_setup/driver_install.h"
#include "driver_setup/fax_queue.h"
#include "job_sheets.h"
#include "pellamy/pellamy.h"
#include "pjldump/pjl_parser.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

namespace fs = std::filesystem;
using platform::testing::RunProgram;

constexpr char16_t kQueue[] = u"Norvane Fax";
constexpr char kUsers[] = R"([user]
name = alice
password = Sesam-0pen
display_name = Alice Liddell
group = Sales
)";

std::vector<std::string> ArgsIn(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\0', start);
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// faxprint, started by the test, installs the driver from the test's package.
class ScopedPackageVariable {
 public:
  explicit ScopedPackageVariable(const fs::path& package) { ::setenv(kDriverPackageVariable, package.c_str(), 1); }
  ~ScopedPackageVariable() { ::unsetenv(kDriverPackageVariable); }
  ScopedPackageVariable(const ScopedPackageVariable&) = delete;
  ScopedPackageVariable& operator=(const ScopedPackageVariable&) = delete;
};

// A machine with the driver, the fax queue, a user logged in on it and the
// queue's settings asking for the send dialog (Simple Mode, with the user
// in the settings' user block as the FAX page puts it there).
class FaxprintSendDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakePackage());
    auto installed = driver_setup::InstallDriver(package_);
    ASSERT_TRUE(installed.ok) << installed.error;
    drivers_ = root_.path() / "drivers";
    ASSERT_TRUE(platform::AddStandardTcpIpPort(u"127.0.0.1_9", u"127.0.0.1", 9));
    std::string error;
    ASSERT_TRUE(driver_setup::AddFaxQueue(kQueue, u"127.0.0.1_9", error)) << error;
    std::ofstream(scratch_.path() / "users.ini") << kUsers;
    ASSERT_TRUE(web_.Start(DEVSIM_PROGRAM, scratch_.path() / "web",
                           {"--http-port", "0", "--fixture", (scratch_.path() / "users.ini").string()}, error))
        << error;
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NO_FATAL_FAILURE(AskForTheSendDialog());
  }

  // The login as the settings plug-in makes it: the installed library by
  // its full path.
  void LogIn() {
    HMODULE pellamy = LoadLibraryW(platform::FromPath(drivers_ / "Pellamy.so").c_str());
    ASSERT_NE(pellamy, nullptr) << GetLastError();
    auto set_user =
        reinterpret_cast<PFN_SetAuthenticationUserInfoW>(GetProcAddress(pellamy, "SetAuthenticationUserInfoW"));
    ASSERT_NE(set_user, nullptr);
    USERINFOW alice{};
    std::memcpy(alice.UserName, u"alice", sizeof(u"alice"));
    std::memcpy(alice.DisplayName, u"Alice Liddell", sizeof(u"Alice Liddell"));
    std::memcpy(alice.UserGroup, u"Sales", sizeof(u"Sales"));
    const BOOL stored = set_user(kQueue, web_.http_port(), FALSE, &alice, u"Sesam-0pen");
    const DWORD error = GetLastError();
    FreeLibrary(pellamy);
    ASSERT_TRUE(stored) << error;
  }

  void AskForTheSendDialog() {
    driver_common::ScopedPrinter printer(kQueue, PRINTER_ALL_ACCESS);
    ASSERT_TRUE(printer.is_open());
    auto info = driver_common::ReadPrinterInfo2(printer.get());
    ASSERT_TRUE(info && info->get()->pDevMode != nullptr);
    const DEVMODEW* stored = info->get()->pDevMode;
    ASSERT_EQ(std::size_t{stored->dmSize} + stored->dmDriverExtra, sizeof(DRVDEVMODE));
    DRVDEVMODE devmode;
    std::memcpy(&devmode, stored, sizeof devmode);
    std::u16string_view(u"alice").copy(devmode.Blocks.UserInfo.User.UserName, 67);
    devmode.Blocks.SimpleMode = 1;
    info->get()->pDevMode = &devmode.dm;
    info->get()->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(info->get()), 0));
  }

  // The test's own driver package, which faxprint installs from: the built
  // driver's files, with the send-dialog program the test chooses.
  void MakePackage() {
    std::error_code error;
    fs::create_directories(package_);
    for (const auto& entry : fs::directory_iterator(DRIVER_BUILD_FOLDER, error)) {
      if (!entry.is_regular_file()) continue;
      fs::create_symlink(entry.path(), package_ / entry.path().filename(), error);
      ASSERT_FALSE(error) << error.message();
    }
    ASSERT_TRUE(fs::is_regular_file(package_ / "Dorvisk"));
  }

  // The package's send-dialog program: the player in `role`, or (null) the
  // driver's own program again.
  void InstallProgram(const char* role) {
    const fs::path program = package_ / "Dorvisk";
    // The package holds links to the build: never write through one.
    fs::remove(program);
    if (role == nullptr) {
      fs::create_symlink(fs::path(DRIVER_BUILD_FOLDER) / "Dorvisk", program);
      return;
    }
    std::ofstream(program, std::ios::binary | std::ios::trunc)
        << "#!/bin/sh\nexec '" << SEND_DIALOG_PLAYER << "' " << role << " '" << args_file_.string() << "' \"$@\"\n";
    ::chmod(program.c_str(), 0755);
  }

  // faxprint's job to its own simulator; the simulator's folder of jobs.
  platform::testing::ProgramResult Print() { return RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM}); }
  bool AnyJobDelivered() const {
    std::error_code ignored;
    const fs::path jobs = root_.path() / "devsim";
    for (const auto& entry : fs::directory_iterator(jobs, ignored)) {
      if (entry.path().filename().string().starts_with("job-")) return true;
    }
    return false;
  }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder scratch_;
  devsim::testing::DevsimProcess web_;
  fs::path drivers_;
  fs::path args_file_ = scratch_.path() / "program-args";
  fs::path package_ = scratch_.path() / "package";
  ScopedPackageVariable package_variable_{package_};
};

TEST_F(FaxprintSendDialog, ChosenDestinationsReachTheDevicesJob) {
  InstallProgram("send");
  const auto printed = Print();
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;
  // The program was started with the send dialog's command line.
  EXPECT_EQ(ArgsIn(args_file_), (std::vector<std::string>{"/dn=Norvane Fax", "/srv=", "/pn=80", "/cpl=0", "/opfunc=0"}));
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
    const char* message;
  };
  constexpr Case kCases[] = {
      {"cancel in the dialog", "cancel", true, "asks for the send dialog, which was cancelled or ended without sending"},
      {"a program that ends without sending", "silent", true,
       "asks for the send dialog, which was cancelled or ended without sending"},
      {"a program that cannot start", "send", false, "Dorvisk cannot be started: the send dialog could not be shown"},
      // The package's own program, which faxprint installs where none is:
      // with nobody at the screen it answers the job with a cancel.
      {"the driver's program with nobody to answer it", nullptr, true,
       "asks for the send dialog, which was cancelled or ended without sending"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove(drivers_ / "Dorvisk");
    InstallProgram(c.role);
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
