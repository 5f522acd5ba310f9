// The machine of the send-dialog tests (send_dialog_machine.h).
#include "send_dialog_machine.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "default_device.h"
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
SendDialogMachine::~SendDialogMachine() { ::unsetenv(kDriverPackageVariable); }

void SendDialogMachine::SetUp() {
  ASSERT_NO_FATAL_FAILURE(MakePackage());
  auto installed = driver_setup::InstallDriver(package_);
  ASSERT_TRUE(installed.ok) << installed.error;
  drivers_ = root_.path() / "drivers";
  ASSERT_TRUE(platform::AddStandardTcpIpPort(u"127.0.0.1_9", u"127.0.0.1", 9));
  std::string error;
  ASSERT_TRUE(driver_setup::AddFaxQueue(kSendDialogQueue, u"127.0.0.1_9", error)) << error;
  std::ofstream(scratch_.path() / "device.ini") << DeviceFixture();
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
  std::memcpy(alice.UserName, u"alice", sizeof(u"alice"));
  std::memcpy(alice.DisplayName, u"Alice Liddell", sizeof(u"Alice Liddell"));
  std::memcpy(alice.UserGroup, u"Sales", sizeof(u"Sales"));
  const BOOL stored = set_user(kSendDialogQueue, web_.http_port(), FALSE, &alice, u"Sesam-0pen");
  const DWORD error = GetLastError();
  FreeLibrary(pellamy);
  ASSERT_TRUE(stored) << error;
}

void SendDialogMachine::AskForTheSendDialog() {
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
  std::ofstream(program, std::ios::binary | std::ios::trunc)
      << "#!/bin/sh\nexec '" << SEND_DIALOG_PLAYER << "' " << role << " '" << args_file_.string() << "' \"$@\"\n";
  ::chmod(program.c_str(), 0755);
}

platform::testing::ProgramResult SendDialogMachine::Print() const {
  return platform::testing::RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
}

bool SendDialogMachine::AnyJobDelivered() const {
  std::error_code ignored;
  const fs::path jobs = root_.path() / "devsim";
  for (const auto& entry : fs::directory_iterator(jobs, ignored)) {
    if (entry.path().filename().string().starts_with("job-")) return true;
  }
  return false;
}

}  // namespace faxprint::testing
