// A machine whose fax queue asks for the send dialog, for the faxprint tests
// of whole jobs through it: the driver installed from the test's own
// package, the queue, devsim's web side with the device's users (and what
// else the test gives it), a user logged in on the queue and the queue's
// settings in Simple Mode with that user, as the FAX page puts them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "caddow/settings_records.h"
#include "devsim_process.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace faxprint::testing {

inline constexpr char16_t kSendDialogQueue[] = u"Norvane Fax";

// The device's one user, whom the queue's login names.
inline constexpr char kSendDialogUsers[] = R"([user]
name = alice
password = Sesam-0pen
display_name = Alice Liddell
group = Sales
)";

class SendDialogMachine : public ::testing::Test {
 protected:
  SendDialogMachine();
  ~SendDialogMachine() override;

  void SetUp() override;

  // The device's fixture file (devsim's --fixture): its users by default.
  virtual std::string DeviceFixture() const { return kSendDialogUsers; }
  // The queue's settings before they are stored; the user and Simple Mode
  // are in them already.
  virtual void AdjustSettings(DRVDEVMODE& /*settings*/) {}

  // The package's send-dialog program: the player in `role`, or (null) the
  // driver's own program again.
  void InstallProgram(const char* role);

  // faxprint's job to its own simulator; whether that simulator stored any.
  platform::testing::ProgramResult Print() const;
  bool AnyJobDelivered() const;

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder scratch_;
  devsim::testing::DevsimProcess web_;
  std::filesystem::path drivers_;
  std::filesystem::path args_file_ = scratch_.path() / "program-args";
  std::filesystem::path package_ = scratch_.path() / "package";

 private:
  void MakePackage();
  void LogIn();
  void AskForTheSendDialog();
};

}  // namespace faxprint::testing
