#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "brimlet/brimlet.h"
#include "brimlet/utilities.h"
#include "control_pipe.h"
#include "job_state.h"
#include "dialog_command_lines.h"
#include "pipe_words.h"
#include "recorded_args.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "send_dialog_requests.h"
#include "temp_machine_root.h"
#include "test_printer.h"
#include "watch_thread.h"

namespace harlune {
namespace {

namespace fs = std::filesystem;

// A send-dialog program that records its arguments (one per line of a
// NUL-separated file, written whole through a rename) and ends without
// writing anything into the job pipe.
class FakeProgram {
 public:
  explicit FakeProgram(const fs::path& root) : folder_(root / "drivers dir"), report_(folder_ / "argv") {
    fs::create_directories(folder_);
    path_ = folder_ / "Dorvisk";
    std::ofstream script(path_);
    script << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << report_.string() << ".tmp' && mv '" << report_.string()
           << ".tmp' '" << report_.string() << "'\n";
    script.close();
    ::chmod(path_.c_str(), 0755);
  }
  std::u16string path() const { return path_.u16string(); }
  bool ran() const { return fs::exists(report_); }
  std::vector<std::string> argv() const { return platform::testing::ReadRecordedArgs(report_); }

 private:
  fs::path folder_;
  fs::path report_;
  fs::path path_;
};

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c);  // the test texts are ASCII
  return out;
}

// Runs the command line through Brimlet's launch and waits for its end.
std::vector<std::string> ArgvOf(const FakeProgram& program, std::optional<std::u16string> line) {
  EXPECT_TRUE(line.has_value());
  if (!line) return {};
  EXPECT_TRUE(LaunchProcess(line->data(), TRUE));
  return program.argv();
}

class WatchThreadLaunches : public ::testing::Test {
 protected:
  platform::testing::TempMachineRoot root_;
  FakeProgram program_{root_.path()};
};

// Values that would add options if they were written unquoted.
constexpr char16_t kHostilePrinter[] = u"Fax \"Queue\" /srv=evil";
constexpr char16_t kHostileUser[] = u"a\\\" /mode=2 \\";

TEST_F(WatchThreadLaunches, SendDialogLineReadsBackValueForValue) {
  const auto argv = ArgvOf(program_, SendDialogCommandLine({program_.path(), kHostilePrinter, u"\\\\PRINTSRV", 8080,
                                                            true, 1}));
  EXPECT_EQ(argv, (std::vector<std::string>{"/dn=" + Utf8(kHostilePrinter), "/srv=\\\\PRINTSRV", "/pn=8080", "/cpl=1",
                                            "/opfunc=1"}));
}

TEST_F(WatchThreadLaunches, JobTypeDialogLineReadsBackValueForValue) {
  const auto argv = ArgvOf(program_, JobTypeDialogCommandLine({program_.path(), kHostileUser, 1}));
  EXPECT_EQ(argv, (std::vector<std::string>{"/mode=1", "/user=" + Utf8(kHostileUser), "/contents=4",
                                            "/SubmitDocList=1"}));
}

TEST_F(WatchThreadLaunches, ResultNoticeLineReadsBackValueForValue) {
  const auto argv = ArgvOf(program_, ResultNoticeCommandLine({program_.path(), u"192.168.1.50", 80, u"192.168.1.9", 42,
                                                              2, 1, kHostilePrinter, 5}));
  EXPECT_EQ(argv, (std::vector<std::string>{"/mode=2", "/srv=192.168.1.50", "/pn=80", "/clientip=192.168.1.9",
                                            "/jobid=00000042", "/contents=2", "/resultdisplay=1",
                                            "/dn=" + Utf8(kHostilePrinter), "/trcount=5"}));
}

TEST_F(WatchThreadLaunches, BrowserLoginLineWithAndWithoutDigest) {
  struct Case {
    const char* what;
    std::optional<std::u16string> digest;
    std::string url;
  };
  const Case kCases[] = {
      {"no user stored", std::nullopt,
       "/url=http://192.168.1.50:8000/FAXLOGIN.HTM?SERVICENO=00000007&SENDERIP=192.168.1.9"},
      {"user stored", u"0a1b2c",
       "/url=http://192.168.1.50:8000/FAXLOGIN.HTM?SERVICENO=00000007&SENDERIP=192.168.1.9&DIGEST=0a1b2c"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto argv = ArgvOf(program_, BrowserLoginCommandLine({program_.path(), u"/usr/bin/my browser",
                                                                u"192.168.1.50", 8000, 7, u"192.168.1.9", c.digest}));
    EXPECT_EQ(argv, (std::vector<std::string>{"/ierun=/usr/bin/my browser", c.url}));
  }
}

TEST_F(WatchThreadLaunches, ProgramPathWithAQuoteIsNotWritten) {
  EXPECT_FALSE(SendDialogCommandLine({u"/opt/a\"b/Dorvisk", u"Fax", u"", 80, false, 0}).has_value());
}

// What the thread is given for a PDEV: the print server and the pipes'
// place from the PDEV's server name, the port, the queue's optional
// functions and the PDEV's dialog settings.
TEST(WatchThreadArguments, FollowThePdevAndItsQueue) {
  const std::u16string long_server = u"\\\\" + std::u16string(126, u'S');
  struct Case {
    const char* what;
    std::u16string pdev_server;
    bool emf_despooling;
    LONG http_port;
    std::u16string server;
    bool local_pipe;
    DWORD http_port_after;
  };
  const Case kCases[] = {
      {"a queue of this machine", u"", false, 0, u"", false, 80},
      {"a print server's queue", u"\\\\PRINTSRV", false, 8080, u"\\\\PRINTSRV", true, 8080},
      {"a server name with its prefix", u"http://hostR|PRINTSRV", false, 80, u"\\\\PRINTSRV", true, 80},
      {"a print server that despools EMF itself", u"\\\\PRINTSRV", true, 80, u"\\\\PRINTSRV", false, 80},
      {"a server name of 128 characters", long_server, false, 80, u"", true, 80},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    platform::testing::TempMachineRoot root;
    driver_common::test::TestPrinter printer(u"Fax");
    ASSERT_TRUE(printer.SetDword(u"OptionalFunction", 1));
    ASSERT_TRUE(printer.SetDword(u"EmfDespoolingSetting", c.emf_despooling ? 1 : 0));
    PDEV pdev;
    pdev.printer = printer.handle();
    std::copy_n(u"Fax", 4, pdev.printer_name);
    std::copy(c.pdev_server.begin(), c.pdev_server.end(), pdev.server_name);
    pdev.settings.Blocks.HttpPort = c.http_port;
    pdev.settings.Blocks.SimpleMode = 1;
    pdev.settings.Blocks.JobType = 4;
    pdev.settings.Blocks.SubmitDocList = 1;
    const std::unique_ptr<DLGRUNARGS> a = MakeDlgRunArgs(pdev, printer.handle());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->server_name, c.server);
    EXPECT_EQ(a->local_pipe, c.local_pipe);
    EXPECT_EQ(a->http_port, c.http_port_after);
    EXPECT_EQ(a->printer_name, u"Fax");
    EXPECT_EQ(a->optional_function, 1u);
    EXPECT_EQ(a->simple_mode, 1);
    EXPECT_EQ(a->job_type, 4);
    EXPECT_EQ(a->submit_doc_list, 1);
    // The program beside the queue's driver file.
    EXPECT_TRUE(a->program.ends_with(u"/Dorvisk")) << platform::Utf16ToUtf8(a->program);
  }
}

// The thread's copy of the stored user's password does not outlive it.
TEST(WatchThreadArguments, PasswordIsWipedWhenTheArgumentsEnd) {
  alignas(DLGRUNARGS) unsigned char storage[sizeof(DLGRUNARGS)];
  auto* arguments = new (storage) DLGRUNARGS;
  std::fill(std::begin(arguments->user.Password), std::end(arguments->user.Password), u'x');
  const std::size_t at = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(arguments->user.Password) - storage);
  arguments->~DLGRUNARGS();
  EXPECT_TRUE(std::all_of(storage + at, storage + at + sizeof arguments->user.Password,
                          [](unsigned char byte) { return byte == 0; }));
}

// The watch thread in this process against the spooler side's exchanges.
bool TestMachineIds(std::u16string& address, std::u16string& computer_name) {
  address = u"10.9.8.7";  // no control pipe is named for it: the thread switches
  computer_name = u"FAXHOST";
  return true;
}
void KeepUser(DLGRUNARGS&) {}
constexpr WatchThreadHost kTestHost{&TestMachineIds, &KeepUser};

class WatchThreadExchanges : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.WriteMachineIni("ComputerName=FAXHOST\n");
    ASSERT_TRUE(InitializeImage(u"doc", &DropSpool, nullptr));
  }
  void TearDown() override {
    if (!ended_by_test_) {
      EXPECT_EQ(SendThreadExit(u"FAXHOST"), kDialogDone);
    }
    if (watch_.joinable()) watch_.join();
    TerminateImage(nullptr);
  }

  // Whether the thread has ended by itself, looked at within a bound far
  // beyond what the thread needs; a thread that goes on is then ended.
  bool EndsByItself() {
    ended_by_test_ = true;
    if (ended_.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return true;
    ended_by_test_ = SendThreadExit(u"FAXHOST") == kDialogDone;
    return false;
  }
  static void DropSpool(HANDLE, LPVOID, DWORD) {}

  void StartWatch(LONG simple_mode, LONG job_type, const char16_t* user, const std::u16string& program) {
    DLGRUNARGS a;
    a.simple_mode = simple_mode;
    a.job_type = job_type;
    a.local_pipe = true;
    a.program = program;
    a.printer_name = u"Fax";
    a.supported = true;
    std::copy_n(user, std::char_traits<char16_t>::length(user) + 1, a.user.User.UserName);
    a.user.Password[0] = u'x';
    auto ended = std::make_shared<std::promise<void>>();
    ended_ = ended->get_future();
    watch_ = std::thread([a, ended] {
      DlgRunThread(a, kTestHost);
      ended->set_value();
    });
  }

  platform::testing::TempMachineRoot root_;
  FakeProgram program_{root_.path()};
  std::thread watch_;
  std::future<void> ended_;
  bool ended_by_test_ = false;
};

// How the thread takes the words of the spooler side that start no program.
TEST_F(WatchThreadExchanges, WordsThatStartNoProgram) {
  struct Case {
    const char* what;
    LONG simple_mode;
    LONG job_type;
    // After "RUN" (when asked for) the answer the spooler side reads.
    bool run;
    std::u16string_view answer;
    // What the spooler side writes on the same connection before it closes.
    std::vector<std::u16string_view> then;
    bool reconnects;  // the thread comes back on a new connection
  };
  const Case kCases[] = {
      // The spooler side closes right after it: the next read fails.
      {"NOT RUN", 1, 0, false, {}, {kWordNotRun}, false},
      {"RUN without Simple Mode or the job-type choice", 0, 0, true, kWordSimpleNg, {kWordNotRun, kWordThreadExit},
       false},
      {"CONNECT EXIT", 1, 0, false, {}, {kWordConnectExit}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ended_by_test_ = false;
    StartWatch(c.simple_mode, c.job_type, u"alice", program_.path());
    HANDLE server = PipeServerCreate(kControlPipeName, u"FAXHOST", kExchangeSteps);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    if (c.run) {
      ASSERT_TRUE(PipeWrite(server, kWordRun));
      ControlPipeReader reader(server, ControlPipeSide::kSpooler);
      EXPECT_TRUE(PipeReadChk(reader, c.answer));
    }
    for (std::u16string_view word : c.then) EXPECT_TRUE(PipeWrite(server, word));
    PipeClose(server);
    if (c.reconnects) {
      EXPECT_EQ(SendThreadExit(u"FAXHOST"), kDialogDone);
    }
    EXPECT_TRUE(EndsByItself());
    watch_.join();
    EXPECT_FALSE(program_.ran());
    EXPECT_EQ(JobState().watch_thread_count, 0);
  }
}

TEST_F(WatchThreadExchanges, ProgramThatEndsSilentlyEndsTheSendDialogWait) {
  StartWatch(1, 0, u"alice", program_.path());
  int code = -1;
  EXPECT_FALSE(RequestSendDialog(u"FAXHOST", &code));
  EXPECT_EQ(code, kDialogMessageFailed);
  ASSERT_TRUE(program_.ran());
  EXPECT_EQ(program_.argv(), (std::vector<std::string>{"/dn=Fax", "/srv=", "/pn=80", "/cpl=1", "/opfunc=0"}));
}

TEST_F(WatchThreadExchanges, ProgramThatEndsSilentlyEndsTheJobTypeWait) {
  StartWatch(0, 4, u"alice", program_.path());
  JobTypeChoice choice{4, 0};
  int code = -1;
  EXPECT_FALSE(RequestJobTypeDialog(u"FAXHOST", choice, &code));
  EXPECT_EQ(code, kDialogMessageFailed);
  EXPECT_EQ(program_.argv(), (std::vector<std::string>{"/mode=1", "/user=alice", "/contents=4", "/SubmitDocList=0"}));
}

TEST_F(WatchThreadExchanges, NoStoredUserIsSimpleNgAndNoProgram) {
  StartWatch(1, 0, u"", program_.path());
  int code = -1;
  EXPECT_FALSE(RequestSendDialog(u"FAXHOST", &code));
  EXPECT_EQ(code, kDialogNoSimpleOk);
  EXPECT_FALSE(program_.ran());
}

// After each exchange the thread connects again at once; the end of the
// exchange that it just had must not take the new connection down with it.
TEST_F(WatchThreadExchanges, ThreadOutlivesExchangesOneAfterAnother) {
  StartWatch(1, 0, u"", program_.path());
  for (int exchange = 0; exchange < 40; ++exchange) {
    SCOPED_TRACE(exchange);
    int code = -1;
    EXPECT_FALSE(RequestSendDialog(u"FAXHOST", &code));
    ASSERT_EQ(code, kDialogNoSimpleOk);
  }
}

TEST_F(WatchThreadExchanges, ProgramThatDoesNotStartIsRunNg) {
  StartWatch(1, 0, u"alice", (root_.path() / "missing" / "Dorvisk").u16string());
  int code = -1;
  EXPECT_FALSE(RequestSendDialog(u"FAXHOST", &code));
  EXPECT_EQ(code, kDialogNoRunOk);
}

TEST_F(WatchThreadExchanges, UserBlockGoesOnlyToTheSpoolerAccount) {
  StartWatch(1, 0, u"alice", program_.path());
  struct Case {
    const char* what;
    platform::ThreadAccount server_account;
    DWORD expected_bytes;
  };
  constexpr Case kCases[] = {
      {"server of the user's own account", platform::ThreadAccount::kPosixUser, 0},
      {"server of the spooler's account", platform::ThreadAccount::kLocalSystem, sizeof(DRVUSERINFO)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const platform::ThreadAccount before = platform::SetThreadAccount(c.server_account);
    HANDLE server = PipeServerCreate(kControlPipeName, u"FAXHOST", kExchangeSteps);
    platform::SetThreadAccount(before);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(PipeWrite(server, kWordGetUserInfo));
    // CONNECT EXIT after it: the thread drops the connection, so a read
    // sees the end of what it wrote.
    ASSERT_TRUE(PipeWrite(server, kWordConnectExit));
    std::vector<BYTE> received;
    BYTE buffer[512];
    DWORD read = 0;
    while (ReadFile(server, buffer, sizeof buffer, &read, nullptr) && read > 0) received.insert(received.end(), buffer, buffer + read);
    EXPECT_EQ(received.size(), c.expected_bytes);
    if (received.size() == sizeof(DRVUSERINFO)) {
      DRVUSERINFO user;
      std::memcpy(&user, received.data(), sizeof user);
      EXPECT_EQ(std::u16string(user.User.UserName), u"alice");
    }
    PipeClose(server);
  }
}

}  // namespace
}  // namespace harlune
