#include "platform/kernel/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/sync.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

// ---- Child roles (started through StartProcess and CreateProcessW) ----

// args: code. Exits with it.
int ExitWith(const std::vector<std::string>& args) { return std::atoi(args.at(0).c_str()); }

// args: milliseconds. Sleeps that long, then exits with 0.
int SleepFor(const std::vector<std::string>& args) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args.at(0).c_str())));
  return 0;
}

// args: fd. 0 when the descriptor is closed in the child, 1 when it leaked in.
int CheckDescriptorClosed(const std::vector<std::string>& args) {
  return ::fcntl(std::atoi(args.at(0).c_str()), F_GETFD) == -1 && errno == EBADF ? 0 : 1;
}

// Writes its working folder, NORVANE_TEST_VALUE and GetCommandLineW, a line
// each, to the file NORVANE_TEST_OUTPUT names.
int ReportStart(const std::vector<std::string>&) {
  const char* output = std::getenv("NORVANE_TEST_OUTPUT");
  const char* value = std::getenv("NORVANE_TEST_VALUE");
  if (!output) return 10;
  std::ofstream out(output, std::ios::binary);
  out << std::filesystem::current_path().string() << "\n"
      << (value ? value : "(unset)") << "\n"
      << Utf16ToUtf8(WideView(GetCommandLineW())) << "\n";
  return out ? 0 : 11;
}

// args: path. Waits (at most the child time-out) for the file to appear.
int WaitForFile(const std::vector<std::string>& args) {
  for (int waited_ms = 0; waited_ms < testing::kChildTimeoutMs; waited_ms += 10) {
    if (::access(args.at(0).c_str(), F_OK) == 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 1;
}

constexpr testing::ChildRole kChildRoles[] = {
    {"process-exit-with", ExitWith},
    {"process-sleep", SleepFor},
    {"process-check-descriptor", CheckDescriptorClosed},
    {"process-report-start", ReportStart},
    {"process-wait-for-file", WaitForFile},
};
[[maybe_unused]] const bool kRolesHooked = testing::RunChildRoleIfAsked(kChildRoles);

// ---- Helpers ----

std::u16string Self() { return Utf8ToUtf16(testing::SelfPath()); }

// The environment for a child in `role`: just enough to run it.
std::vector<std::u16string> RoleEnvironment(const std::string& role, std::vector<std::u16string> more = {}) {
  more.push_back(u"NORVANE_TEST_CHILD=" + Utf8ToUtf16(role));
  for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(keep)) more.push_back(Utf8ToUtf16(std::string(keep) + "=" + value));
  }
  return more;
}

StartedProcess Start(const std::string& role, std::vector<std::u16string> args) {
  args.insert(args.begin(), Self());
  ProcessOptions options;
  options.environment = RoleEnvironment(role);
  auto started = StartProcess(args, options);
  EXPECT_TRUE(started) << "error " << GetLastError();
  return started.value_or(StartedProcess{});
}

// A Unicode environment block for CreateProcessW.
std::u16string EnvironmentBlock(const std::vector<std::u16string>& entries) {
  std::u16string block;
  for (const auto& entry : entries) {
    block += entry;
    block += u'\0';
  }
  block += u'\0';
  return block;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True once `pid` is no longer a child of this process, alive or zombie:
// somebody reaped it. WNOWAIT keeps this check from reaping it itself.
bool ReapedWithin(pid_t pid, int timeout_ms) {
  for (int waited_ms = 0; waited_ms < timeout_ms; waited_ms += 10) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Whether `pid` runs (a zombie, waiting for a parent to reap it, does not).
bool Running(DWORD pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  std::size_t end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && end_of_name + 2 < line.size() && line[end_of_name + 2] != 'Z';
}

// ---- Tests ----

TEST(Process, ExitCodesComeBackThroughEitherStart) {
  for (int code : {0, 1, 42, 255}) {
    SCOPED_TRACE(code);
    StartedProcess started = Start("process-exit-with", {Utf8ToUtf16(std::to_string(code))});
    ASSERT_TRUE(started.process);
    EXPECT_EQ(WaitForSingleObject(started.process, 30000), WAIT_OBJECT_0);
    DWORD exit_code = 0;
    EXPECT_TRUE(GetExitCodeProcess(started.process, &exit_code));
    EXPECT_EQ(exit_code, static_cast<DWORD>(code));
    EXPECT_TRUE(CloseHandle(started.process));

    std::u16string line = *BuildCommandLine(std::vector<std::u16string>{Self(), Utf8ToUtf16(std::to_string(code))});
    std::u16string environment = EnvironmentBlock(RoleEnvironment("process-exit-with"));
    PROCESS_INFORMATION info{};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                               CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr, &startup,
                               &info))
        << GetLastError();
    EXPECT_EQ(info.dwThreadId, info.dwProcessId);
    EXPECT_EQ(WaitForSingleObject(info.hThread, 30000), WAIT_OBJECT_0) << "the main thread ends with the process";
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &exit_code));
    EXPECT_EQ(exit_code, static_cast<DWORD>(code));
    EXPECT_TRUE(GetExitCodeThread(info.hThread, &exit_code));
    EXPECT_EQ(exit_code, static_cast<DWORD>(code));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
}

TEST(Process, WaitTimesOutWhileItRunsAndTerminateSetsTheExitCode) {
  StartedProcess started = Start("process-sleep", {u"20000"});
  ASSERT_TRUE(started.process);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(started.process, 100), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90)) << "the wait gave up early";
  DWORD exit_code = 0;
  EXPECT_TRUE(GetExitCodeProcess(started.process, &exit_code));
  EXPECT_EQ(exit_code, STILL_ACTIVE);

  EXPECT_TRUE(TerminateProcess(started.process, 77));
  EXPECT_EQ(WaitForSingleObject(started.process, 30000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(started.process, &exit_code));
  EXPECT_EQ(exit_code, 77u);

  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(started.process, 1)) << "it has ended already";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(GetExitCodeProcess(started.process, &exit_code));
  EXPECT_EQ(exit_code, 77u);
  CloseHandle(started.process);
}

TEST(Process, FailuresToStartAreReportedByTheStartItself) {
  testing::TempMachineRoot root;
  std::filesystem::path not_executable = root.path() / "data.txt";
  std::ofstream(not_executable) << "not a program\n";
  ::chmod(not_executable.c_str(), 0644);

  struct Case {
    const char* label;
    std::u16string program;
    std::filesystem::path working_folder;
    DWORD error;
  };
  const Case kCases[] = {
      {"missing path", FromPath(root.path() / "no-such-program"), {}, ERROR_FILE_NOT_FOUND},
      {"missing .exe", FromPath(root.path() / "no-such-program.exe"), {}, ERROR_FILE_NOT_FOUND},
      {"missing name", u"norvane-no-such-program", {}, ERROR_FILE_NOT_FOUND},
      {"not executable", FromPath(not_executable), {}, ERROR_ACCESS_DENIED},
      {"bad working folder", Self(), root.path() / "no-such-folder", ERROR_DIRECTORY},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProcessOptions options;
    options.environment = RoleEnvironment("process-exit-with");
    options.working_folder = c.working_folder;
    std::vector<std::u16string> args = {c.program, u"0"};
    SetLastError(0);
    EXPECT_FALSE(StartProcess(args, options));
    EXPECT_EQ(GetLastError(), c.error);

    std::u16string line = *BuildCommandLine(args);
    std::u16string folder = FromPath(c.working_folder);
    PROCESS_INFORMATION info{};
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                folder.empty() ? nullptr : folder.c_str(), nullptr, &info));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(info.hProcess, nullptr);
  }
  siginfo_t info{};
  EXPECT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG), -1) << "a child that failed to start was left unreaped";
  EXPECT_EQ(errno, ECHILD);
}

TEST(Process, ChildGetsOnlyTheStandardDescriptors) {
  int leaked = ::dup(STDERR_FILENO);  // no FD_CLOEXEC: a plain fork+exec would pass it on
  ASSERT_GT(leaked, 2);
  StartedProcess started = Start("process-check-descriptor", {Utf8ToUtf16(std::to_string(leaked))});
  ASSERT_TRUE(started.process);
  EXPECT_EQ(WaitForSingleObject(started.process, 30000), WAIT_OBJECT_0);
  DWORD exit_code = 99;
  EXPECT_TRUE(GetExitCodeProcess(started.process, &exit_code));
  EXPECT_EQ(exit_code, 0u) << "descriptor " << leaked << " reached the child";
  CloseHandle(started.process);
  ::close(leaked);
}

TEST(Process, CreateProcessPassesArgumentsEnvironmentAndFolderExactly) {
  testing::TempMachineRoot root;
  std::filesystem::path output = root.path() / "report.txt";
  std::filesystem::path folder = root.path() / "work folder";
  std::filesystem::create_directory(folder);
  const std::vector<std::u16string> arguments = {
      Self(), u"", u"two words", u"\"", u"ends\\", u"/mode=\"2\"", u"/injected\" /extra=\"1", u"漢字", u"a\\\\\"b",
  };
  const std::u16string value = u"値 with spaces and \"quotes\"";
  std::u16string line = *BuildCommandLine(arguments);
  std::u16string environment = EnvironmentBlock(RoleEnvironment(
      "process-report-start", {u"NORVANE_TEST_OUTPUT=" + FromPath(output), u"NORVANE_TEST_VALUE=" + value}));
  std::u16string folder_text = FromPath(folder);
  std::u16string application = Self();

  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                             environment.data(), folder_text.c_str(), nullptr, &info))
      << GetLastError();
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exit_code = 99;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &exit_code));
  EXPECT_EQ(exit_code, 0u);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);

  std::string report = ReadFile(output);
  std::size_t first = report.find('\n');
  std::size_t second = report.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos) << report;
  EXPECT_EQ(report.substr(0, first), folder.string());
  EXPECT_EQ(Utf8ToUtf16(report.substr(first + 1, second - first - 1)), value);
  std::u16string child_line = Utf8ToUtf16(report.substr(second + 1, report.size() - second - 2));
  EXPECT_EQ(ParseCommandLine(child_line), arguments) << "the child read other arguments than were written";
}

TEST(Process, DetachedChildIsNeverThisProcesssChild) {
  testing::TempMachineRoot root;
  std::filesystem::path release = root.path() / "release";
  ProcessOptions options;
  options.environment = RoleEnvironment("process-wait-for-file");
  options.detached = true;
  std::vector<std::u16string> args = {Self(), FromPath(release)};
  auto started = StartProcess(args, options);
  ASSERT_TRUE(started) << GetLastError();
  EXPECT_EQ(started->process, nullptr);
  ASSERT_GT(started->process_id, 0u);

  siginfo_t info{};
  EXPECT_EQ(::waitid(P_PID, started->process_id, &info, WEXITED | WNOHANG | WNOWAIT), -1);
  EXPECT_EQ(errno, ECHILD) << "the detached program is this process's child";
  EXPECT_TRUE(Running(started->process_id)) << "the program is running";

  // Let it end before the machine root (and the file it waits for) goes.
  std::ofstream(release) << "go\n";
  bool ended = false;
  for (int i = 0; i < 3000 && !ended; ++i) {
    ended = !Running(started->process_id);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended);
}

TEST(Process, ClosingTheLastHandleStillReapsTheChild) {
  struct Case {
    const char* role;
    const char16_t* argument;
  };
  static constexpr Case kCases[] = {
      {"process-exit-with", u"3"},  // has ended, or is about to
      {"process-sleep", u"300"},    // still runs when the handle closes
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.role);
    StartedProcess started = Start(c.role, {c.argument});
    ASSERT_TRUE(started.process);
    EXPECT_TRUE(CloseHandle(started.process));
    EXPECT_TRUE(ReapedWithin(static_cast<pid_t>(started.process_id), 30000));
  }
}

TEST(Process, OpenProcessSharesTheChildsObject) {
  StartedProcess started = Start("process-exit-with", {u"9"});
  ASSERT_TRUE(started.process);
  HANDLE opened = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, started.process_id);
  ASSERT_TRUE(opened);
  HANDLE wait_only = OpenProcess(SYNCHRONIZE, FALSE, started.process_id);
  ASSERT_TRUE(wait_only);
  CloseHandle(started.process);

  EXPECT_EQ(WaitForSingleObject(wait_only, 30000), WAIT_OBJECT_0);
  DWORD exit_code = 0;
  EXPECT_TRUE(GetExitCodeProcess(opened, &exit_code));
  EXPECT_EQ(exit_code, 9u) << "the exit code is known through the opened handle";
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeProcess(wait_only, &exit_code));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "reading the exit code needs a query right";
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(opened, 1));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "killing needs PROCESS_TERMINATE";
  CloseHandle(opened);
  CloseHandle(wait_only);

  std::ifstream pid_max_file("/proc/sys/kernel/pid_max");
  DWORD pid_max = 0;
  pid_max_file >> pid_max;
  ASSERT_GT(pid_max, 0u);
  SetLastError(0);
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, pid_max), nullptr) << "no process has the id pid_max";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Process, CurrentProcessAnswersAsARunningProcess) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  DWORD exit_code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &exit_code));
  EXPECT_EQ(exit_code, STILL_ACTIVE);

  HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
  ASSERT_TRUE(self);
  EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
  CloseHandle(self);
}

TEST(Process, CreateProcessRejectsWhatItCannotDo) {
  std::u16string line = Self();
  PROCESS_INFORMATION info{};
  constexpr DWORD kCreateSuspended = 0x4;
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, kCreateSuspended, nullptr, nullptr,
                              nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(info.hProcess, nullptr);
}

}  // namespace
}  // namespace platform
