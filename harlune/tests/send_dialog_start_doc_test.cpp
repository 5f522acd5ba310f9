// DrvStartDoc's handshake with the watch thread of the job's machine, and
// what DrvEndDoc sends it.
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "control_pipe.h"
#include "pipe_words.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "platform/shell/system_info.h"
#include "send_dialog_requests.h"
#include "sheet_job_fixture.h"
#include "sync_test_child.h"
#include "watch_thread.h"

namespace harlune::test {
namespace {

constexpr std::string_view kChosenLine = "@PJL SET FAXNUMBER=\"0312345678\"";

// The send-dialog program: sends the destinations the user chose.
int PlayChoosingDialog(const std::vector<std::string>&) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  while ((pipe = PipeClientCreate(nullptr, kJobPipeName, nullptr)) == INVALID_HANDLE_VALUE) std::this_thread::yield();
  const std::string block = std::string(kChosenLine) + "\r\n";
  const std::string message = "Ok\r\n" + std::to_string(block.size()) + "\r\n" + block;
  DWORD written = 0;
  const bool sent = WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr) != FALSE;
  CloseHandle(pipe);
  return sent ? 0 : 2;
}

// The job-type dialog: saves into the shared box and asks for the sent list.
int PlayJobTypeDialog(const std::vector<std::string>&) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  while ((pipe = PipeClientCreate(nullptr, kJobPipeName, nullptr)) == INVALID_HANDLE_VALUE) std::this_thread::yield();
  DWORD written = 0;
  const bool sent = WriteFile(pipe, "Ok\r\n2\r\n\x02\x01", 9, &written, nullptr) != FALSE && written == 9;
  CloseHandle(pipe);
  return sent ? 0 : 2;
}

constexpr platform::testing::ChildRole kChildRoles[] = {{"choosing-dialog", PlayChoosingDialog},
                                                        {"job-type-dialog", PlayJobTypeDialog}};
[[maybe_unused]] const bool kRolesHooked = platform::testing::RunChildRoleIfAsked(kChildRoles);

bool ThisMachineIds(std::u16string& address, std::u16string& computer_name) {
  WCHAR name[32] = {};
  DWORD size = 32;
  if (!GetComputerNameW(name, &size)) return false;
  address = u"10.9.8.7";
  computer_name = name;
  return true;
}
void KeepUser(DLGRUNARGS&) {}
constexpr WatchThreadHost kHost{&ThisMachineIds, &KeepUser};

class SendDialogStartDoc : public SheetJobTest {
 protected:
  void TearDown() override {
    if (watch_.joinable()) watch_.join();
    SheetJobTest::TearDown();
  }

  // The send-dialog program: this test binary in one of its roles.
  std::u16string WriteProgram(const char* role = "choosing-dialog") {
    const auto path = root_.path() / "Dorvisk";
    std::ofstream script(path);
    script << "#!/bin/sh\nexec env " << platform::testing::kChildRoleVariable << "=" << role << " '"
           << platform::testing::SelfPath() << "' \"$@\"\n";
    script.close();
    ::chmod(path.c_str(), 0755);
    return path.u16string();
  }

  void StartWatch(const std::u16string& program, LONG simple_mode = 1, LONG job_type = 0,
                  const char16_t* user = u"alice") {
    DLGRUNARGS a;
    a.simple_mode = simple_mode;
    a.job_type = job_type;
    a.local_pipe = true;
    a.program = program;
    a.printer_name = u"Fax";
    a.supported = true;
    std::copy_n(user, std::char_traits<char16_t>::length(user) + 1, a.user.User.UserName);
    watch_ = std::thread([a] { DlgRunThread(a, kHost); });
  }

  PDEV* SimpleModePdev() {
    PDEV* pdev = MakePdev({});
    std::copy_n(u"Fax", 4, pdev->printer_name);
    pdev->settings.Blocks.SimpleMode = 1;
    return pdev;
  }

  std::thread watch_;
};

TEST_F(SendDialogStartDoc, ChosenDestinationsReachTheJobsPjl) {
  StartWatch(WriteProgram());
  PDEV* pdev = SimpleModePdev();
  ASSERT_TRUE(StartDoc(pdev, job_id_));
  EXPECT_TRUE(JobState().handshake_done);
  ASSERT_TRUE(PrintPage(pdev));
  // DrvEndDoc's "THREAD EXIT" ends the watch thread.
  ASSERT_TRUE(DrvEndDoc(SurfaceOf(pdev), 0));
  watch_.join();
  EXPECT_EQ(JobState().watch_thread_count, 0);
  ParseDelivered();
  const auto lines = job_.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const pjldump::PjlLine& l) { return l.text == kChosenLine; }),
            1);
}

TEST_F(SendDialogStartDoc, NoWatchThreadForAJobOfThisMachineCancelsIt) {
  PDEV* pdev = SimpleModePdev();
  EXPECT_FALSE(StartDoc(pdev, job_id_));
  // The job is cancelled at the spooler: nothing of it is delivered.
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(SendDialogStartDoc, ProgramThatDoesNotStartCancelsTheJob) {
  StartWatch((root_.path() / "missing" / "Dorvisk").u16string());
  PDEV* pdev = SimpleModePdev();
  EXPECT_FALSE(StartDoc(pdev, job_id_));
  EXPECT_TRUE(Delivered().empty());
  // The cancel sent "THREAD EXIT": the watch thread has ended.
  watch_.join();
}

// What DrvStartDoc makes of the handshake when no dialog is shown, or when
// the job-type dialog answers: the job goes on as the answer says, and the
// dialog's choice lands in the PDEV's settings.
TEST_F(SendDialogStartDoc, HandshakesThatLetTheJobPrint) {
  enum class Watch { kNone, kNoUserStored, kJobTypeDialog };
  struct Case {
    const char* what;
    LONG simple_mode;
    LONG job_type;
    const char* job_machine;  // the machine that submitted the job
    Watch watch;
    LONG simple_mode_after;
    LONG job_type_after;
    LONG submit_doc_list_after;
  };
  constexpr Case kCases[] = {
      // Nobody of that machine can be asked; it prints as sent.
      {"Simple Mode job of another machine without a watch thread", 1, 0, "OTHERPC", Watch::kNone, 0, 0, 0},
      {"Simple Mode with no user stored (SIMPLE NG)", 1, 0, "FAXHOST", Watch::kNoUserStored, 0, 0, 0},
      {"job type chosen in the dialog", 0, 4, "FAXHOST", Watch::kJobTypeDialog, 0, 2, 1},
      // The choice stays "select every time" for the job.
      {"job-type choice without a watch thread", 0, 4, "FAXHOST", Watch::kNone, 0, 4, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    root_.WriteMachineIni(std::string("ComputerName=") + c.job_machine + "\n");
    NextCase();
    root_.WriteMachineIni("ComputerName=FAXHOST\n");
    if (c.watch == Watch::kNoUserStored) StartWatch(WriteProgram(), 1, 0, u"");
    if (c.watch == Watch::kJobTypeDialog) StartWatch(WriteProgram("job-type-dialog"), 0, 4);
    PDEV* pdev = SimpleModePdev();
    pdev->settings.Blocks.SimpleMode = c.simple_mode;
    pdev->settings.Blocks.JobType = c.job_type;
    ASSERT_TRUE(StartDoc(pdev, job_id_));
    EXPECT_EQ(pdev->settings.Blocks.SimpleMode, c.simple_mode_after);
    EXPECT_EQ(pdev->settings.Blocks.JobType, c.job_type_after);
    EXPECT_EQ(pdev->settings.Blocks.SubmitDocList, c.submit_doc_list_after);
    ASSERT_TRUE(PrintPage(pdev));
    ASSERT_TRUE(DrvEndDoc(SurfaceOf(pdev), 0));
    // The exchange or the end of the job told the watch thread to end.
    if (watch_.joinable()) watch_.join();
    EXPECT_EQ(JobState().watch_thread_count, 0);
    ParseDelivered();
    EXPECT_FALSE(sheets_.empty());
  }
}

}  // namespace
}  // namespace harlune::test
