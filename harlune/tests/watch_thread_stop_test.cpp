// The stop of the process's watch threads: wherever a watch thread waits,
// the stop ends the wait and StopWatchThreads returns once the thread has
// ended. Each case runs in a process of its own, and the stop is for good.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "brimlet/utilities.h"
#include "control_pipe.h"
#include "job_state.h"
#include "pdev.h"
#include "pipe_words.h"
#include "platform/kernel/handle.h"
#include "send_dialog_requests.h"
#include "temp_machine_root.h"
#include "test_printer.h"
#include "watch_thread.h"
#include "watch_thread_stop.h"

namespace harlune {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool TestMachineIds(std::u16string& address, std::u16string& computer_name) {
  address = u"10.9.8.7";
  computer_name = u"FAXHOST";
  return true;
}
void KeepUser(DLGRUNARGS&) {}
constexpr WatchThreadHost kTestHost{&TestMachineIds, &KeepUser};

DWORD WINAPI RunWatch(LPVOID argument) {
  std::unique_ptr<DLGRUNARGS> arguments(static_cast<DLGRUNARGS*>(argument));
  DlgRunThread(*arguments, kTestHost);
  return 0;
}

class WatchThreadStop : public ::testing::Test {
 protected:
  void SetUp() override { root_.WriteMachineIni("ComputerName=FAXHOST\n"); }

  // A Simple Mode watch thread for `program`, started as the plug-in starts one.
  void StartWatch(const fs::path& program) {
    auto a = std::make_unique<DLGRUNARGS>();
    a->simple_mode = 1;
    a->local_pipe = true;
    a->program = program.u16string();
    a->printer_name = u"Fax";
    a->supported = true;
    std::copy_n(u"alice", 6, a->user.User.UserName);
    ASSERT_TRUE(StartWatchThread(&RunWatch, a.get()));
    a.release();
  }

  // The stop, bounded so that a stop that never returns fails the case
  // instead of hanging it.
  void StopAndExpectTheThreadsEnded() {
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> done = stopped->get_future();
    std::thread([stopped] {
      StopWatchThreads();
      stopped->set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready) << "the stop did not end the watch thread";
    EXPECT_EQ(JobState().watch_thread_count, 0);
  }

  // The thread is connected once a server of the control pipe has a client.
  HANDLE ServeUntilConnected() {
    HANDLE server = INVALID_HANDLE_VALUE;
    while (server == INVALID_HANDLE_VALUE) server = PipeServerCreate(kControlPipeName, u"FAXHOST", kExchangeSteps);
    return server;
  }

  platform::testing::TempMachineRoot root_;
};

TEST_F(WatchThreadStop, EndsAThreadBetweenConnectAttempts) {
  StartWatch(root_.path() / "Dorvisk");
  while (JobState().watch_thread_count == 0) std::this_thread::yield();
  StopAndExpectTheThreadsEnded();
  // No watch thread starts once the process stops them.
  auto a = std::make_unique<DLGRUNARGS>();
  EXPECT_FALSE(StartWatchThread(&RunWatch, a.get()));
  EXPECT_TRUE(WatchThreadsStopping());
}

TEST_F(WatchThreadStop, EndsAThreadWaitingForAWordOnItsConnection) {
  StartWatch(root_.path() / "Dorvisk");
  // A server that connects and never writes.
  HANDLE server = ServeUntilConnected();
  StopAndExpectTheThreadsEnded();
  PipeClose(server);
}

TEST_F(WatchThreadStop, EndsAThreadWaitingForTheSendDialogProgram) {
  // A program that stays open, as a dialog the user has not closed; it
  // notes its process id so that the case can end it.
  const fs::path pid_file = root_.path() / "dialog.pid";
  const fs::path program = root_.path() / "Dorvisk";
  std::ofstream(program) << "#!/bin/sh\necho $$ > '" << pid_file.string() << ".tmp' && mv '" << pid_file.string()
                         << ".tmp' '" << pid_file.string() << "'\nexec sleep 600\n";
  ::chmod(program.c_str(), 0755);
  StartWatch(program);
  HANDLE server = ServeUntilConnected();
  ASSERT_TRUE(PipeWrite(server, kWordRun));
  ControlPipeReader reader(server, ControlPipeSide::kSpooler);
  ASSERT_TRUE(PipeReadChk(reader, kWordSimpleOk));
  ASSERT_TRUE(PipeReadChk(reader, kWordRunOk));
  PipeClose(server);
  StopAndExpectTheThreadsEnded();
  while (!fs::exists(pid_file)) std::this_thread::yield();
  int pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
}

// A new PDEV in a process whose watch thread still runs ends that thread
// over the control pipe named for this machine's address, before it starts
// its own.
bool ThisMachineAddress(std::u16string& address, std::u16string& computer_name) {
  WCHAR text[256] = {};
  if (!GetPCIPAddressW(nullptr, text, 256)) return false;
  address = text;
  computer_name = u"FAXHOST";
  return true;
}
constexpr WatchThreadHost kAddressHost{&ThisMachineAddress, &KeepUser};

std::promise<void>* g_previous_ended = nullptr;

DWORD WINAPI RunPreviousWatch(LPVOID argument) {
  std::unique_ptr<DLGRUNARGS> arguments(static_cast<DLGRUNARGS*>(argument));
  DlgRunThread(*arguments, kAddressHost);
  g_previous_ended->set_value();
  return 0;
}

TEST_F(WatchThreadStop, ANewPdevEndsThePreviousWatchThreadOfTheProcess) {
  WCHAR address[256] = {};
  if (!GetPCIPAddressW(nullptr, address, 256)) GTEST_SKIP() << "this machine has no IPv4 address";
  std::promise<void> previous_ended;
  g_previous_ended = &previous_ended;
  auto a = std::make_unique<DLGRUNARGS>();
  a->simple_mode = 1;
  a->local_pipe = true;
  ASSERT_TRUE(StartWatchThread(&RunPreviousWatch, a.get()));
  a.release();
  while (JobState().watch_thread_count == 0) std::this_thread::yield();

  driver_common::test::TestPrinter printer(u"Fax");
  PDEV pdev;
  pdev.printer = printer.handle();
  std::copy_n(u"Fax", 4, pdev.printer_name);
  StartDlgRunThread(pdev);
  EXPECT_EQ(previous_ended.get_future().wait_for(60s), std::future_status::ready)
      << "the previous watch thread goes on";
  StopAndExpectTheThreadsEnded();
}

}  // namespace
}  // namespace harlune
