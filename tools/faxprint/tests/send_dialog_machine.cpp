// The machine of the send-dialog tests (send_dialog_machine.h).
#include "send_dialog_machine.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "default_device.h"
#include "job_sheets.h"
#include "pjldump/pjl_parser.h"
#include "driver_common/auth_bridges.h"
#include "driver_common/printer_handle.h"
#include "driver_setup/driver_install.h"
#include "driver_setup/fax_queue.h"
#include "pellamy/pellamy.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "queue_devmode.h"

namespace faxprint::testing {

namespace fs = std::filesystem;

// faxprint, started by the test, installs the driver from the test's package.
SendDialogMachine::SendDialogMachine() { ::setenv(kDriverPackageVariable, package_.c_str(), 1); }
// Undoes the constructor's setenv, so the package variable does not reach later fixtures.
SendDialogMachine::~SendDialogMachine() { ::unsetenv(kDriverPackageVariable); }

// The order matters. The package must exist before InstallDriver reads it, and the fixture file
// must be written before devsim starts. Devsim must be running before LogIn and the settings step,
// which hand it web_.http_port().
void SendDialogMachine::SetUp() {
  ASSERT_NO_FATAL_FAILURE(MakePackage());
  auto installed = driver_setup::InstallDriver(package_);
  ASSERT_TRUE(installed.ok) << installed.error;
  drivers_ = root_.path() / "drivers";
  // AddFaxQueue below takes this port by the name it is given here.
  ASSERT_TRUE(platform::AddStandardTcpIpPort(u"127.0.0.1_9", u"127.0.0.1", 9));
  std::string error;
  ASSERT_TRUE(driver_setup::AddFaxQueue(kSendDialogQueue, u"127.0.0.1_9", error)) << error;
  std::ofstream(scratch_.path() / "device.ini") << DeviceFixture();
  // The web side starts with --http-port 0, and the port it uses is read back from web_
  // afterwards.
  ASSERT_TRUE(web_.Start(DEVSIM_PROGRAM, scratch_.path() / "web",
                         {"--http-port", "0", "--fixture", (scratch_.path() / "device.ini").string()}, error))
      << error;
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(AskForTheSendDialog());
}

// The login as the settings plug-in makes it: the installed library by its
// full path.
void SendDialogMachine::LogIn() {
  HMODULE pellamy = LoadLibraryW(platform::FromPath(drivers_ / "Pellamy.so").c_str());
  ASSERT_NE(pellamy, nullptr) << GetLastError();
  auto set_user =
      reinterpret_cast<PFN_SetAuthenticationUserInfoW>(GetProcAddress(pellamy, "SetAuthenticationUserInfoW"));
  ASSERT_NE(set_user, nullptr);
  USERINFOW alice{};
  // sizeof a char16_t literal counts its terminating NUL, so u"alice" copies 12 bytes.
  std::memcpy(alice.UserName, u"alice", sizeof(u"alice"));
  std::memcpy(alice.DisplayName, u"Alice Liddell", sizeof(u"Alice Liddell"));
  std::memcpy(alice.UserGroup, u"Sales", sizeof(u"Sales"));
  const BOOL stored = set_user(kSendDialogQueue, web_.http_port(), FALSE, &alice, u"Sesam-0pen");
  // The error is read before FreeLibrary, which may itself set the last error.
  const DWORD error = GetLastError();
  FreeLibrary(pellamy);
  ASSERT_TRUE(stored) << error;
}

void SendDialogMachine::AskForTheSendDialog() {
  // The edit works on a copy of the stored record inside ChangeQueueDevMode, and the derived
  // AdjustSettings has the last word before it is stored.
  ChangeQueueDevMode(kSendDialogQueue, [this](DRVDEVMODE& devmode) {
    std::u16string_view(u"alice").copy(devmode.Blocks.UserInfo.User.UserName, 67);
    devmode.Blocks.SimpleMode = 1;
    AdjustSettings(devmode);
  });
}

// The test's own driver package, which faxprint installs from: the built
// driver's files, with the send-dialog program the test chooses.
void SendDialogMachine::MakePackage() {
  std::error_code error;
  fs::create_directories(package_);
  // With the error_code overload, a missing build folder gives no entries instead of a throw, and
  // the Dorvisk check below then fails the set-up.
  for (const auto& entry : fs::directory_iterator(DRIVER_BUILD_FOLDER, error)) {
    if (!entry.is_regular_file()) continue;
    fs::create_symlink(entry.path(), package_ / entry.path().filename(), error);
    ASSERT_FALSE(error) << error.message();
  }
  ASSERT_TRUE(fs::is_regular_file(package_ / "Dorvisk"));
}

void SendDialogMachine::InstallProgram(const char* role) {
  const fs::path program = package_ / "Dorvisk";
  // The package holds links to the build: never write through one.
  fs::remove(program);
  if (role == nullptr) {
    fs::create_symlink(fs::path(DRIVER_BUILD_FOLDER) / "Dorvisk", program);
    return;
  }
  // A shell script: exec replaces the shell with the player and passes the role and the args file
  // ahead of the program's own arguments through "$@".
  std::ofstream(program, std::ios::binary | std::ios::trunc)
      << "#!/bin/sh\nexec '" << SEND_DIALOG_PLAYER << "' " << role << " '" << args_file_.string() << "' \"$@\"\n";
  ::chmod(program.c_str(), 0755);
}

platform::testing::ProgramResult SendDialogMachine::Print() const {
  return platform::testing::RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
}

// Delivered jobs show up as entries named job-* in the devsim folder under the machine root. A
// folder that does not exist gives no entries and so false.
bool SendDialogMachine::AnyJobDelivered() const {
  std::error_code ignored;
  const fs::path jobs = root_.path() / "devsim";
  for (const auto& entry : fs::directory_iterator(jobs, ignored)) {
    if (entry.path().filename().string().starts_with("job-")) return true;
  }
  return false;
}

// In alice's book Aoki and Baker are ids 11 and 12 and Kato is 13. The shared cover pages Plain
// and Urgent are ids 5 and 6.
const char kAddressBookDevice[] = R"([user]
name = alice
password = Sesam-0pen
display_name = Alice Liddell
group = Sales
[address]
book = personal
owner = alice
id = 11
name = Aoki
name_kana = aoki
fax = 0311110000
[address]
book = personal
owner = alice
id = 12
name = Baker
name_kana = baker
fax = 0322220000
[address]
book = personal
owner = alice
id = 13
name = Kato
name_kana = kato
fax = 0333330000
[coverpage]
book = shared
id = 5
name = Plain
[coverpage]
book = shared
id = 6
name = Urgent
)";

// After the base set-up, the package's send-dialog program is linked to the driver's own program
// again.
void AddressBookMachine::SetUp() {
  ASSERT_NO_FATAL_FAILURE(SendDialogMachine::SetUp());
  InstallProgram(nullptr);
}

// The address book and cover pages come from devsim's web side.
void AddressBookMachine::AdjustSettings(DRVDEVMODE& settings) { settings.Blocks.HttpPort = web_.http_port(); }

// The job folder is found from faxprint's output, and its PJL stream is parsed and checked setting
// by setting.
void AddressBookMachine::ExpectTheChosenJob(const platform::testing::ProgramResult& printed) const {
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;
  const fs::path job = JobFolderOf(printed.output);
  ASSERT_FALSE(job.empty()) << printed.output;
  auto parsed = pjldump::ParseJobStream(ReadJobStream(job));
  ASSERT_TRUE(parsed.ok());
  // The typed number as it is, the book's entries by their ids.
  EXPECT_EQ(pjldump::FindSetValues(*parsed.value, "FAXNUMBER"), std::vector<std::string>{kChosenFaxNumber});
  // The chosen book entries appear as their ids joined by a comma, not as fax numbers.
  EXPECT_EQ(pjldump::FindSetValues(*parsed.value, "AFAXNUMBER"), std::vector<std::string>{"11,12"});
  EXPECT_EQ(pjldump::FindSetValues(*parsed.value, "MAILADDRESS"), std::vector<std::string>{});
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "COVERPAGE"), "ON");
  // The id of "Urgent" in the device fixture.
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "COVERPAGENO"), "6");
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "COVERSUBJECT"), kChosenSubject);
  // The document's three pages, each a sheet libtiff reads.
  const auto sheets = DecodeJobSheets(job);
  ASSERT_EQ(sheets.size(), 3u);
  for (const auto& sheet : sheets) EXPECT_GT(sheet.width, 0u);
}

// Requires a non-zero exit, the not-sent message on stderr and no job file stored by devsim.
void AddressBookMachine::ExpectNothingSent(const platform::testing::ProgramResult& printed) const {
  EXPECT_NE(printed.exit_code, 0);
  EXPECT_NE(printed.errors.find(kNotSentMessage), std::string::npos) << printed.errors;
  EXPECT_FALSE(AnyJobDelivered());
}

}  // namespace faxprint::testing
