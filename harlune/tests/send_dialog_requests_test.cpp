#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "brimlet/brimlet.h"
#include "control_pipe.h"
#include "job_pipe_server.h"
#include "pipe_words.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "send_dialog_requests.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace harlune {
namespace {

// This machine is FAXHOST; a job from FAXHOST needs no "NOT RUN" first.
constexpr char16_t kThisMachine[] = u"FAXHOST";
constexpr char16_t kOtherMachine[] = u"OTHERPC";
constexpr std::string_view kBlock = "@PJL SET FAXNUMBER=\"0123\"\r\n";

bool WriteBytes(HANDLE pipe, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

// The watch thread's side: connects to the control pipe named for `suffix`,
// trying again while the server is not up yet.
HANDLE ConnectAsWatchThread(const char16_t* suffix) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  while ((pipe = PipeClientCreate(nullptr, kControlPipeName, suffix)) == INVALID_HANDLE_VALUE) std::this_thread::yield();
  return pipe;
}

// The watch thread's side up to the spooler side's "RUN".
HANDLE WatchThreadThatHeardRun() {
  HANDLE pipe = ConnectAsWatchThread(kThisMachine);
  ControlPipeReader reader(pipe, ControlPipeSide::kWatchThread);
  EXPECT_TRUE(PipeReadChk(reader, kWordRun));
  return pipe;
}

// The program's side: opens the job pipe, which the spooler side makes once
// it has read "RUN OK".
HANDLE OpenJobPipe() {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  while ((pipe = PipeClientCreate(nullptr, kJobPipeName, nullptr)) == INVALID_HANDLE_VALUE) std::this_thread::yield();
  return pipe;
}

// Writes one job-pipe message.
void WriteJobPipe(std::string_view message) {
  HANDLE pipe = OpenJobPipe();
  EXPECT_TRUE(WriteBytes(pipe, message));
  CloseHandle(pipe);
}

std::string FaxMessage() { return "Ok\r\n" + std::to_string(kBlock.size()) + "\r\n" + std::string(kBlock); }

// A process that writes a late "Cancel" into the job pipe and ends.
int PlayLateCancel(const std::vector<std::string>&) {
  HANDLE pipe = OpenJobPipe();
  DWORD written = 0;
  const bool sent = WriteFile(pipe, "Cancel", 6, &written, nullptr) && written == 6;
  CloseHandle(pipe);
  return sent ? 0 : 3;
}

// A watch thread in a process of its own that answers "RUN" and then ends,
// as an application killed while its dialog is open.
int PlayWatchThatDies(const std::vector<std::string>&) {
  HANDLE pipe = ConnectAsWatchThread(kThisMachine);
  ControlPipeReader reader(pipe, ControlPipeSide::kWatchThread);
  if (!PipeReadChk(reader, kWordRun)) return 2;
  PipeWrite(pipe, kWordSimpleOk);
  PipeWrite(pipe, kWordRunOk);
  return 0;
}

constexpr platform::testing::ChildRole kChildRoles[] = {{"late-cancel", PlayLateCancel},
                                                        {"watch-that-dies", PlayWatchThatDies}};
[[maybe_unused]] const bool kRolesHooked = platform::testing::RunChildRoleIfAsked(kChildRoles);

class SendDialogRequests : public ::testing::Test {
 protected:
  // The job that takes the fax block is open, as in DrvStartDoc.
  void SetUp() override {
    root_.WriteMachineIni("ComputerName=FAXHOST\n");
    ASSERT_TRUE(InitializeImage(u"doc", &DropSpool, nullptr));
  }
  void TearDown() override { TerminateImage(nullptr); }
  static void DropSpool(HANDLE, LPVOID, DWORD) {}
  platform::testing::TempMachineRoot root_;
};

TEST_F(SendDialogRequests, AnswersOfTheWatchThreadGiveTheCodes) {
  struct Case {
    const char* what;
    std::u16string answers;  // what the watch thread writes after "RUN"
    std::string_view job_pipe;  // what the program writes, if anything
    int code;
  };
  const Case kCases[] = {
      {"fax block taken", std::u16string(kWordSimpleOk) + std::u16string(kWordRunOk), "fax", kDialogDone},
      {"cancel from the watch thread", std::u16string(kWordSimpleOk) + std::u16string(kWordRunOk), "Cancel",
       kDialogMessageFailed},
      {"bad block", std::u16string(kWordSimpleOk) + std::u16string(kWordRunOk), "Ok\r\n3\r\nabc",
       kDialogMessageFailed},
      {"RUN OK without SIMPLE OK", std::u16string(kWordRunOk), "", kDialogNoSimpleOk},
      {"SIMPLE NG", std::u16string(kWordSimpleNg), "", kDialogNoSimpleOk},
      {"RUN NG", std::u16string(kWordSimpleOk) + std::u16string(kWordRunNg), "", kDialogNoRunOk},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::thread watch([&] {
      HANDLE pipe = WatchThreadThatHeardRun();
      EXPECT_TRUE(PipeWrite(pipe, c.answers));
      if (c.job_pipe == "fax") {
        WriteJobPipe(FaxMessage());
      } else if (!c.job_pipe.empty()) {
        WriteJobPipe(c.job_pipe);
      }
      CloseHandle(pipe);
    });
    int code = -1;
    EXPECT_EQ(RequestSendDialog(kThisMachine, &code), c.code == kDialogDone);
    EXPECT_EQ(code, c.code);
    watch.join();
  }
}

TEST_F(SendDialogRequests, NoWatchThreadIsCodeOne) {
  int code = -1;
  EXPECT_FALSE(RequestSendDialog(kThisMachine, &code));
  EXPECT_EQ(code, kDialogNoWatchThread);
}

TEST_F(SendDialogRequests, LateCancelOfAnotherProcessDoesNotCancelTheJob) {
  std::thread watch([&] {
    HANDLE pipe = WatchThreadThatHeardRun();
    EXPECT_TRUE(PipeWrite(pipe, std::u16string(kWordSimpleOk) + std::u16string(kWordRunOk)));
    CloseHandle(pipe);
    // An earlier job's program or watch thread cancels late, then this
    // job's program sends its block.
    platform::testing::TestChild late("late-cancel", {});
    ASSERT_TRUE(late.started());
    EXPECT_EQ(late.Wait(), 0);
    WriteJobPipe(FaxMessage());
  });
  int code = -1;
  EXPECT_TRUE(RequestSendDialog(kThisMachine, &code));
  EXPECT_EQ(code, kDialogDone);
  watch.join();
}

TEST_F(SendDialogRequests, WatchProcessThatEndsEndsTheWait) {
  platform::testing::TestChild watch("watch-that-dies", {});
  ASSERT_TRUE(watch.started());
  int code = -1;
  EXPECT_FALSE(RequestSendDialog(kThisMachine, &code));
  EXPECT_EQ(code, kDialogMessageFailed);
  EXPECT_EQ(watch.Wait(), 0);
}

// A program that ends at once (it could not open its window, say) ends
// before the spooler side has read "RUN OK"; the watch thread's "Cancel"
// then comes at once and must still find the job pipe, which it opens
// without waiting for the pipe to appear. Otherwise the cancel is lost and
// the job waits for an answer that never comes.
TEST_F(SendDialogRequests, CancelOfAProgramThatEndsAtOnceFindsTheJobPipe) {
  struct Case {
    const char* what;
    bool send_dialog;
  };
  constexpr Case kCases[] = {{"send dialog", true}, {"job-type dialog", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::thread watch([&] {
      HANDLE pipe = WatchThreadThatHeardRun();
      // The program has come and gone: the cancel goes out before the answer
      // to "RUN" is read.
      HANDLE job_pipe = CreateFileW(u"\\\\.\\pipe\\norvanesvc", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(job_pipe, INVALID_HANDLE_VALUE) << "no job pipe yet when the program was started";
      if (job_pipe == INVALID_HANDLE_VALUE) {
        PipeWrite(pipe, kWordRunNg);
      } else {
        EXPECT_TRUE(WriteBytes(job_pipe, "Cancel"));
        CloseHandle(job_pipe);
        PipeWrite(pipe, c.send_dialog ? std::u16string(kWordSimpleOk) + std::u16string(kWordRunOk)
                                      : std::u16string(kWordRunOk));
      }
      CloseHandle(pipe);
    });
    int code = -1;
    JobTypeChoice choice{4, 0};
    const BOOL done = c.send_dialog ? RequestSendDialog(kThisMachine, &code)
                                    : RequestJobTypeDialog(kThisMachine, choice, &code);
    EXPECT_FALSE(done);
    EXPECT_EQ(code, kDialogMessageFailed);
    watch.join();
  }
}

TEST_F(SendDialogRequests, JobTypeChoiceArrivesOnlyWhenTaken) {
  struct Case {
    const char* what;
    std::string_view job_pipe;
    bool taken;
  };
  constexpr Case kCases[] = {
      {"save in the shared box", std::string_view("Ok\r\n2\r\n\x02\x01", 9), true},
      {"cancel", "Cancel", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::thread watch([&] {
      HANDLE pipe = WatchThreadThatHeardRun();
      EXPECT_TRUE(PipeWrite(pipe, kWordRunOk));  // no "SIMPLE OK" for the job type
      WriteJobPipe(c.job_pipe);
      CloseHandle(pipe);
    });
    JobTypeChoice choice{4, 0};
    int code = -1;
    EXPECT_EQ(RequestJobTypeDialog(kThisMachine, choice, &code), c.taken);
    EXPECT_EQ(code, c.taken ? kDialogDone : kDialogMessageFailed);
    EXPECT_EQ(choice.job_type, c.taken ? 2 : 4);
    EXPECT_EQ(choice.submit_doc_list, c.taken ? 1 : 0);
    watch.join();
  }
}

TEST_F(SendDialogRequests, ThreadExitForAJobOfAnotherMachineFirstTellsTheLocalWatchNotRun) {
  std::thread local([] {
    HANDLE pipe = ConnectAsWatchThread(kThisMachine);
    ControlPipeReader reader(pipe, ControlPipeSide::kWatchThread);
    EXPECT_TRUE(PipeReadChk(reader, kWordNotRun));
    std::u16string word;
    EXPECT_FALSE(reader.ReadWord(word)) << "the spooler side closes after NOT RUN";
    CloseHandle(pipe);
  });
  std::thread remote([] {
    HANDLE pipe = ConnectAsWatchThread(kOtherMachine);
    ControlPipeReader reader(pipe, ControlPipeSide::kWatchThread);
    EXPECT_TRUE(PipeReadChk(reader, kWordThreadExit));
    CloseHandle(pipe);
  });
  EXPECT_EQ(SendThreadExit(kOtherMachine), kDialogDone);
  local.join();
  remote.join();
}

}  // namespace
}  // namespace harlune
