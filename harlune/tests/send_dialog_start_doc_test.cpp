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

constexpr platform::testing::ChildRole kChildRoles[] = {{"choosing-dialog", PlayChoosingDialog}};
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

  // The send-dialog program: this test binary in the choosing role.
  std::u16string WriteProgram() {
    const auto path = root_.path() / "Dorvisk";
    std::ofstream script(path);
    script << "#!/bin/sh\nexec env " << platform::testing::kChildRoleVariable << "=choosing-dialog '"
           << platform::testing::SelfPath() << "' \"$@\"\n";
    script.close();
    ::chmod(path.c_str(), 0755);
    return path.u16string();
  }

  void StartWatch(const std::u16string& program) {
    DLGRUNARGS a;
    a.simple_mode = 1;
    a.local_pipe = true;
    a.program = program;
    a.printer_name = u"Fax";
    a.supported = true;
    std::copy_n(u"alice", 6, a.user.User.UserName);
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

}  // namespace
}  // namespace harlune::test
