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

// What faxprint says of a job whose send dialog did not send.
inline constexpr char kNotSentMessage[] = "asks for the send dialog, which was cancelled or ended without sending";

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

// The device of the product's main path: alice's book with two entries
// under the first index tab (readings of A, B or C: the program has no
// language file here and sorts in its English mode), a third under another
// tab; two shared cover pages.
extern const char kAddressBookDevice[];

// What the person at the send dialog chooses on the main path: the book's
// first two entries (ids 11 and 12) and a typed number, all three added as
// fax destinations, the cover page "Urgent" (id 6) attached, and a subject.
inline constexpr char kChosenFaxNumber[] = "0312345678";
inline constexpr char kChosenCoverPage[] = "Urgent";
inline constexpr char kChosenSubject[] = "Quarterly figures";

// The machine of the main path: the driver's own send-dialog program, which
// reads the book and cover pages from devsim's web side.
class AddressBookMachine : public SendDialogMachine {
 protected:
  void SetUp() override;
  std::string DeviceFixture() const override { return kAddressBookDevice; }
  void AdjustSettings(DRVDEVMODE& settings) override;

  // The device's job holds exactly the chosen destinations, cover page and
  // subject, read back by the independent parser, and its three pages decode.
  void ExpectTheChosenJob(const platform::testing::ProgramResult& printed) const;
  // The dialog did not send: the job ends cancelled and reaches no device.
  void ExpectNothingSent(const platform::testing::ProgramResult& printed) const;
};

}  // namespace faxprint::testing
