// Jobs: writing them, reading them back, cancelling them, and their delivery
// through TCP/IP ports (to a listener on 127.0.0.1), "FILE:" and file ports.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/spooler/spooler.h"
#include "spooler_test_fixture.h"

namespace {

using spooler_test::Bytes;
using spooler_test::ChildProcess;
using spooler_test::Inside;
using spooler_test::Narrow;
using spooler_test::Printer;
using spooler_test::SpoolerMachine;
using spooler_test::StringInside;
using spooler_test::TwoCall;
using spooler_test::Wide;

// A TCP listener on 127.0.0.1 that takes every connection and keeps what
// each one sent until the peer closed. It stops by itself after a minute.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(stop_) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~Listener() {
    Stop();
    ::close(fd_);
    for (int end : stop_) {
      if (end >= 0) ::close(end);
    }
  }

  DWORD port() const { return port_; }

  // Stops taking connections and returns what each one sent; a connection
  // still waiting in the backlog counts as one that sent nothing yet.
  std::vector<std::string> Stop() {
    if (thread_.joinable()) {
      char wake = 0;
      [[maybe_unused]] ssize_t written = ::write(stop_[1], &wake, 1);
      thread_.join();
    }
    std::lock_guard guard(lock_);
    pollfd pending{fd_, POLLIN, 0};
    if (::poll(&pending, 1, 0) == 1) received_.push_back("(waiting in the backlog)");
    return received_;
  }

 private:
  void Run() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, 1000) <= 0) continue;
      if (fds[1].revents) return;
      int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string bytes;
      char buffer[65536];
      while (std::chrono::steady_clock::now() < deadline) {
        pollfd in{connection, POLLIN, 0};
        if (::poll(&in, 1, 1000) <= 0) continue;
        ssize_t got = ::read(connection, buffer, sizeof(buffer));
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
      }
      {
        std::lock_guard guard(lock_);
        received_.push_back(std::move(bytes));
      }
      ::close(connection);
    }
  }

  int fd_ = -1;
  int stop_[2] = {-1, -1};
  DWORD port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> received_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  DWORD port() const { return port_; }

 private:
  int fd_ = -1;
  DWORD port_ = 0;
};

// A port on 127.0.0.1 that listens and never accepts: a delivery to it
// connects, fills the connection's buffers and then waits.
class StallingPort {
 public:
  StallingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    port_ = ntohs(address.sin_port);
  }
  ~StallingPort() { ::close(fd_); }
  DWORD port() const { return port_; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  DWORD port_ = 0;
};

// A port on 127.0.0.1 whose device takes one connection, reads none of it,
// and once the sender has sent everything and ended its side closes: the
// bytes it never read make its close a reset. It stops by itself after a
// minute.
class ResettingPort {
 public:
  ResettingPort() {
    thread_ = std::thread([this] {
      pollfd incoming{listening_.fd(), POLLIN, 0};
      if (::poll(&incoming, 1, 60000) != 1) return;
      int connection = ::accept4(listening_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      // The sender's end of stream shows without a byte being read.
      pollfd ended{connection, POLLRDHUP, 0};
      ::poll(&ended, 1, 60000);
      ::close(connection);
    });
  }
  ~ResettingPort() { thread_.join(); }
  DWORD port() const { return listening_.port(); }

 private:
  StallingPort listening_;  // taken from, one connection
  std::thread thread_;
};

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// Starts a job; 0 on failure.
DWORD StartDoc(HANDLE printer, const std::u16string& document, const std::u16string& output = u"",
               const std::u16string& datatype = u"RAW") {
  std::u16string doc = document, out = output, type = datatype;
  DOC_INFO_1W info{doc.data(), output.empty() ? nullptr : out.data(), type.data()};
  return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
}

bool Write(HANDLE printer, const std::string& bytes, DWORD chunk = 65536) {
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(chunk, bytes.size() - at));
    DWORD written = 0;
    if (!WritePrinter(printer, const_cast<char*>(bytes.data() + at), size, &written)) return false;
    if (written != size) return false;
  }
  return true;
}

std::vector<std::filesystem::path> SpoolFiles(const SpoolerMachine& machine) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(machine.path() / "spool", ec)) {
    files.push_back(entry.path());
  }
  return files;
}

Bytes GetJobInfo(HANDLE printer, DWORD job, DWORD level) {
  return TwoCall([&](LPBYTE buffer, DWORD size, LPDWORD needed) { return GetJobW(printer, job, level, buffer, size, needed); });
}

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override { machine_.InstallDriver(); }

  // A queue on a TCP/IP port of the listener.
  void AddTcpQueue(const std::u16string& name, DWORD port, const Bytes& devmode = {}) {
    std::u16string port_name = SpoolerMachine::AddTcpPort("127.0.0.1", port);
    machine_.AddQueue(name, port_name, devmode);
  }

  SpoolerMachine machine_;
};

TEST_F(JobTest, AJobArrivesByteForByteAtTheTcpPort) {
  Listener listener;
  AddTcpQueue(u"Fax", listener.port());
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax"));
  // Sizes around the delivery's chunk size (256 KiB) and a many-chunk job.
  const std::size_t sizes[] = {1, 262144, 262145, 3 * 1024 * 1024 + 17};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string job_bytes = RandomBytes(size, static_cast<unsigned>(size));
    DWORD id = StartDoc(printer.get(), u"Report.pdf");
    ASSERT_NE(id, 0u) << GetLastError();
    ASSERT_TRUE(StartPagePrinter(printer.get()));
    ASSERT_TRUE(Write(printer.get(), job_bytes, 65000));
    ASSERT_TRUE(EndPagePrinter(printer.get()));
    ASSERT_TRUE(EndDocPrinter(printer.get())) << GetLastError();

    // Delivered: gone from the queue, spool file and all.
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer.get(), id, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SpoolFiles(machine_).empty());
  }
  std::vector<std::string> received = listener.Stop();
  ASSERT_EQ(received.size(), std::size(sizes)) << "one connection per job";
  for (std::size_t i = 0; i < received.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(received[i].size(), sizes[i]);
    EXPECT_TRUE(received[i] == RandomBytes(sizes[i], static_cast<unsigned>(sizes[i])));
  }
}

TEST_F(JobTest, AJobReadsBackWhileItIsWritten) {
  Bytes printer_devmode = spooler_test::MakeDevMode(u"Fax", 64, DMPAPER_A4);
  Bytes handle_devmode = spooler_test::MakeDevMode(u"Fax", 4876, DMPAPER_LETTER);
  machine_.AddQueue(u"Fax", platform::kFilePortName, printer_devmode);
  platform::FakeClock clock(std::chrono::hours(1), std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} +
                                                       std::chrono::hours(15) + std::chrono::minutes(9) +
                                                       std::chrono::seconds(26));
  platform::ScopedClockForTesting use_clock(clock);

  struct Case {
    const char* what;
    const Bytes* open_with;
    const Bytes* expected_devmode;
  };
  const Case cases[] = {
      {"the handle's DEVMODE", &handle_devmode, &handle_devmode},
      {"the printer's default DEVMODE", nullptr, &printer_devmode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Printer printer;
    ASSERT_TRUE(printer.Open(u"\\\\this-pc\\Fax", PRINTER_ACCESS_USE, c.open_with));
    std::u16string output = platform::FromPath(machine_.path() / "out.prn");
    DWORD id = StartDoc(printer.get(), u"Quarterly report", output);
    ASSERT_NE(id, 0u) << GetLastError();
    for (int page = 0; page < 2; ++page) {
      ASSERT_TRUE(StartPagePrinter(printer.get()));
      ASSERT_TRUE(Write(printer.get(), std::string(1000, 'p')));
      ASSERT_TRUE(EndPagePrinter(printer.get()));
    }

    Bytes level2 = GetJobInfo(printer.get(), id, 2);
    ASSERT_FALSE(level2.empty());
    const auto& info = *reinterpret_cast<const JOB_INFO_2W*>(level2.data());
    struct Field {
      const char* what;
      LPCWSTR text;
      std::string expected;
    };
    const Field fields[] = {
        {"printer", info.pPrinterName, "Fax"},
        {"machine", info.pMachineName, "\\\\THIS-PC"},
        {"user", info.pUserName, platform::Utf16ToUtf8(platform::CurrentAccountName())},
        {"document", info.pDocument, "Quarterly report"},
        {"datatype", info.pDatatype, "RAW"},
        {"driver", info.pDriverName, Narrow(spooler_test::kDriverName)},
        {"print processor", info.pPrintProcessor, "winprint"},
    };
    for (const Field& field : fields) {
      SCOPED_TRACE(field.what);
      ASSERT_TRUE(StringInside(field.text, level2));
      EXPECT_EQ(Narrow(field.text), field.expected);
    }
    EXPECT_EQ(info.JobId, id);
    EXPECT_EQ(info.Status, JOB_STATUS_SPOOLING);
    EXPECT_EQ(info.Size, 2000u);
    EXPECT_EQ(info.TotalPages, 2u);
    EXPECT_EQ(info.Position, 1u);
    EXPECT_EQ(info.Submitted.wYear, 2026);
    EXPECT_EQ(info.Submitted.wMonth, 3);
    EXPECT_EQ(info.Submitted.wDay, 14);
    EXPECT_EQ(info.Submitted.wHour, 15);
    EXPECT_EQ(info.Submitted.wMinute, 9);
    EXPECT_EQ(info.Submitted.wSecond, 26);
    const Bytes& devmode = *c.expected_devmode;
    ASSERT_TRUE(Inside(info.pDevMode, level2, devmode.size()));
    EXPECT_EQ(std::memcmp(info.pDevMode, devmode.data(), devmode.size()), 0);

    Bytes level1 = GetJobInfo(printer.get(), id, 1);
    ASSERT_FALSE(level1.empty());
    const auto& short_info = *reinterpret_cast<const JOB_INFO_1W*>(level1.data());
    ASSERT_TRUE(StringInside(short_info.pDocument, level1));
    EXPECT_EQ(Narrow(short_info.pDocument), "Quarterly report");
    EXPECT_EQ(short_info.TotalPages, 2u);
    EXPECT_EQ(short_info.Submitted.wMinute, 9);

    // The spool file is private while the job is written.
    std::vector<std::filesystem::path> spool = SpoolFiles(machine_);
    ASSERT_EQ(spool.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::lstat(spool[0].c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 2000);

    ASSERT_TRUE(EndDocPrinter(printer.get())) << GetLastError();
    EXPECT_EQ(spooler_test::ReadFile(machine_.path() / "out.prn"), std::string(2000, 'p'));
  }
}

TEST_F(JobTest, EnumJobsListsTheQueueInOrderAndIdsCountUpPerMachine) {
  machine_.AddQueue(u"Fax", platform::kFilePortName);
  machine_.AddQueue(u"Fax 2", platform::kFilePortName);
  Printer first, second, third;
  ASSERT_TRUE(first.Open(u"Fax"));
  ASSERT_TRUE(second.Open(u"Fax 2"));
  ASSERT_TRUE(third.Open(u"Fax"));
  std::u16string out = platform::FromPath(machine_.path() / "out.prn");
  EXPECT_EQ(StartDoc(first.get(), u"one", out), 1u);
  EXPECT_EQ(StartDoc(second.get(), u"two", out), 2u);
  EXPECT_EQ(StartDoc(third.get(), u"three", out), 3u);

  struct Case {
    DWORD first_job;
    DWORD count;
    std::vector<std::string> documents;
    std::vector<DWORD> positions;
  };
  const Case cases[] = {
      {0, 10, {"one", "three"}, {1, 2}},
      {1, 10, {"three"}, {2}},
      {0, 1, {"one"}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first_job) + "+" + std::to_string(c.count));
    DWORD returned = 0;
    Bytes buffer = TwoCall([&](LPBYTE out_buffer, DWORD size, LPDWORD needed) {
      return EnumJobsW(first.get(), c.first_job, c.count, 2, out_buffer, size, needed, &returned);
    });
    ASSERT_EQ(returned, c.documents.size());
    const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
      ASSERT_TRUE(StringInside(jobs[i].pDocument, buffer));
      EXPECT_EQ(Narrow(jobs[i].pDocument), c.documents[i]);
      EXPECT_EQ(jobs[i].Position, c.positions[i]);
    }
  }
  DWORD needed = 0, returned = 9;
  EXPECT_TRUE(EnumJobsW(first.get(), 5, 10, 1, nullptr, 0, &needed, &returned)) << "past the end: no jobs";
  EXPECT_EQ(returned, 0u);
  // A job of another printer is not this printer's.
  EXPECT_FALSE(GetJobW(first.get(), 2, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(JobTest, ACancelledJobIsNeverDelivered) {
  Listener listener;
  AddTcpQueue(u"Fax", listener.port());
  const DWORD commands[] = {JOB_CONTROL_CANCEL, JOB_CONTROL_DELETE};
  for (DWORD command : commands) {
    SCOPED_TRACE(command);
    Printer writer, admin;
    ASSERT_TRUE(writer.Open(u"Fax"));
    ASSERT_TRUE(admin.Open(u"Fax", PRINTER_ALL_ACCESS));
    DWORD id = StartDoc(writer.get(), u"Secret");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(Write(writer.get(), "first part"));
    ASSERT_TRUE(SetJobW(admin.get(), id, 0, nullptr, command)) << GetLastError();

    Bytes info = GetJobInfo(admin.get(), id, 1);
    ASSERT_FALSE(info.empty());
    EXPECT_TRUE(reinterpret_cast<const JOB_INFO_1W*>(info.data())->Status & JOB_STATUS_DELETING);

    DWORD written = 99;
    EXPECT_FALSE(WritePrinter(writer.get(), const_cast<char*>("more"), 4, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(EndDocPrinter(writer.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(admin.get(), id, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SpoolFiles(machine_).empty());
  }
  EXPECT_TRUE(listener.Stop().empty()) << "no connection was ever made";
}

TEST_F(JobTest, AJobTheDeviceDoesNotTakeStaysAsFailedHistoryWithoutItsSpoolFile) {
  RefusingPort refusing;
  ResettingPort resetting;
  struct Case {
    const char* what;
    std::u16string queue;
    DWORD port;
    DWORD error;
  };
  const Case cases[] = {
      {"a refused connection", u"Fax refused", refusing.port(), ERROR_CONNECTION_REFUSED},
      {"a device that resets the connection unread", u"Fax reset", resetting.port(), ERROR_BROKEN_PIPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddTcpQueue(c.queue, c.port);
    Printer printer;
    ASSERT_TRUE(printer.Open(c.queue, PRINTER_ALL_ACCESS));
    DWORD id = StartDoc(printer.get(), u"Report");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(Write(printer.get(), "the job's bytes"));
    EXPECT_FALSE(EndDocPrinter(printer.get()));
    EXPECT_EQ(GetLastError(), c.error);

    for (DWORD level : {1u, 2u}) {
      SCOPED_TRACE("level " + std::to_string(level));
      Bytes info = GetJobInfo(printer.get(), id, level);
      ASSERT_FALSE(info.empty());
      DWORD status = level == 1 ? reinterpret_cast<const JOB_INFO_1W*>(info.data())->Status
                                : reinterpret_cast<const JOB_INFO_2W*>(info.data())->Status;
      LPWSTR text = level == 1 ? reinterpret_cast<const JOB_INFO_1W*>(info.data())->pStatus
                               : reinterpret_cast<const JOB_INFO_2W*>(info.data())->pStatus;
      EXPECT_TRUE(status & JOB_STATUS_ERROR);
      EXPECT_FALSE(status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING));
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(Narrow(text), "error " + std::to_string(c.error));
    }
    EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(GetJobInfo(printer.get(), id, 2).data())->Size, 15u);
    EXPECT_TRUE(SpoolFiles(machine_).empty()) << "nothing delivers a failed job again";

    // The history goes when it is cancelled.
    ASSERT_TRUE(SetJobW(printer.get(), id, 0, nullptr, JOB_CONTROL_CANCEL));
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer.get(), id, 1, nullptr, 0, &needed));
  }
}

TEST_F(JobTest, FilePortsAndOutputFilesAreWrittenFromTheStart) {
  Listener listener;
  std::u16string tcp = SpoolerMachine::AddTcpPort("127.0.0.1", listener.port());
  std::filesystem::path port_file = machine_.path() / "port-file.prn";
  ASSERT_TRUE(platform::AddLocalPort(platform::FromPath(port_file)));
  std::filesystem::path output = machine_.path() / "output.prn";
  struct Case {
    const char* what;
    std::u16string port;
    std::u16string output_file;
    std::filesystem::path written;
  };
  const Case cases[] = {
      {"FILE: with an output file", platform::kFilePortName, platform::FromPath(output), output},
      {"a file port", platform::FromPath(port_file), u"", port_file},
      {"an output file overrides a TCP/IP port", tcp, platform::FromPath(output), output},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream old(c.written, std::ios::binary | std::ios::trunc);
      old << std::string(5000, 'x');  // longer than the job: it must be cut
    }
    HANDLE added = SpoolerMachine::Add(u"Fax", c.port);
    ASSERT_NE(added, nullptr) << GetLastError();
    Printer printer(added);
    ASSERT_NE(StartDoc(printer.get(), u"To a file", c.output_file), 0u) << GetLastError();
    ASSERT_TRUE(Write(printer.get(), "%!PJL job\n"));
    ASSERT_TRUE(EndDocPrinter(printer.get())) << GetLastError();
    EXPECT_EQ(spooler_test::ReadFile(c.written), "%!PJL job\n");
    ASSERT_TRUE(DeletePrinter(printer.get()));
  }
  EXPECT_TRUE(listener.Stop().empty());
}

TEST_F(JobTest, FileOutputsThatCannotBeWritten) {
  machine_.AddQueue(u"Fax", platform::kFilePortName);
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax", PRINTER_ALL_ACCESS));
  EXPECT_EQ(StartDoc(printer.get(), u"No file"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "FILE: needs an output file";
  EXPECT_TRUE(SpoolFiles(machine_).empty());

  // A link at the output path is not followed.
  std::filesystem::path target = machine_.path() / "target.txt";
  std::filesystem::path link = machine_.path() / "link.prn";
  { std::ofstream(target) << "untouched"; }
  std::filesystem::create_symlink(target, link);
  DWORD id = StartDoc(printer.get(), u"Through a link", platform::FromPath(link));
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write(printer.get(), "job"));
  EXPECT_FALSE(EndDocPrinter(printer.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(spooler_test::ReadFile(target), "untouched");
  Bytes info = GetJobInfo(printer.get(), id, 1);
  ASSERT_FALSE(info.empty());
  EXPECT_TRUE(reinterpret_cast<const JOB_INFO_1W*>(info.data())->Status & JOB_STATUS_ERROR);
}

TEST_F(JobTest, WritePrinterFailsWhenTheTestSaysSo) {
  machine_.AddQueue(u"Fax", platform::kFilePortName);
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax"));
  DWORD id = StartDoc(printer.get(), u"Doc", platform::FromPath(machine_.path() / "out.prn"));
  ASSERT_NE(id, 0u);
  platform::SetWritePrinterFailureForTesting(10, ERROR_DISK_FULL);
  struct Step {
    const char* bytes;
    bool ok;
  };
  constexpr Step steps[] = {{"123456", true}, {"7890", true}, {"a", false}, {"", false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bytes);
    DWORD written = 77;
    BOOL ok = WritePrinter(printer.get(), const_cast<char*>(step.bytes), static_cast<DWORD>(std::strlen(step.bytes)),
                           &written);
    EXPECT_EQ(ok != FALSE, step.ok);
    if (!step.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
      EXPECT_EQ(written, 0u);
    }
  }
  platform::SetWritePrinterFailureForTesting(0, 0);
  ASSERT_TRUE(Write(printer.get(), "!"));
  Bytes info = GetJobInfo(printer.get(), id, 2);
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(info.data())->Size, 11u) << "failed writes wrote nothing";
  ASSERT_TRUE(EndDocPrinter(printer.get()));
  EXPECT_EQ(spooler_test::ReadFile(machine_.path() / "out.prn"), "1234567890!");
}

TEST_F(JobTest, CallsOutOfOrderAndAbandonedJobs) {
  machine_.AddQueue(u"Fax", platform::kFilePortName);
  Printer printer, other;
  ASSERT_TRUE(printer.Open(u"Fax"));
  ASSERT_TRUE(other.Open(u"Fax"));
  DWORD written = 0;
  struct Case {
    const char* what;
    std::function<BOOL()> call;
  };
  const Case without_job[] = {
      {"WritePrinter", [&] { return WritePrinter(printer.get(), const_cast<char*>("x"), 1, &written); }},
      {"StartPagePrinter", [&] { return StartPagePrinter(printer.get()); }},
      {"EndPagePrinter", [&] { return EndPagePrinter(printer.get()); }},
      {"EndDocPrinter", [&] { return EndDocPrinter(printer.get()); }},
      {"AbortPrinter", [&] { return AbortPrinter(printer.get()); }},
  };
  for (const Case& c : without_job) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  }

  std::u16string out = platform::FromPath(machine_.path() / "out.prn");
  DWORD aborted = StartDoc(printer.get(), u"Aborted", out);
  ASSERT_NE(aborted, 0u);
  EXPECT_EQ(StartDoc(printer.get(), u"Second", out), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  ASSERT_TRUE(Write(printer.get(), "data"));
  ASSERT_TRUE(AbortPrinter(printer.get()));
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(other.get(), aborted, 1, nullptr, 0, &needed));
  EXPECT_TRUE(SpoolFiles(machine_).empty());

  // A handle closed with its job open takes the job with it, undelivered.
  DWORD closed = StartDoc(printer.get(), u"Closed", out);
  ASSERT_NE(closed, 0u);
  ASSERT_TRUE(Write(printer.get(), "data"));
  printer.Close();
  EXPECT_FALSE(GetJobW(other.get(), closed, 1, nullptr, 0, &needed));
  EXPECT_TRUE(SpoolFiles(machine_).empty());
  EXPECT_FALSE(std::filesystem::exists(machine_.path() / "out.prn"));

  EXPECT_FALSE(SetJobW(other.get(), 999, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetJobW(other.get(), closed, 0, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---------------------------------------------------------------------------
// A cancel from another process.

constexpr char kChildRole[] = "NORVANE_SPOOLER_JOB_CHILD";

// The writer: starts a job, says so in started.txt (its id), and waits (at
// most a minute) for the cancel; then the job must refuse to go on.
TEST(SpoolerJobChild, DISABLED_PlaysItsRole) {
  const char* role = std::getenv(kChildRole);
  if (!role) GTEST_SKIP() << "runs only as a child process";
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ASSERT_STREQ(role, "writer");
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax")) << GetLastError();
  DWORD id = StartDoc(printer.get(), u"From the child");
  ASSERT_NE(id, 0u) << GetLastError();
  ASSERT_TRUE(Write(printer.get(), "written before the cancel"));
  {
    std::filesystem::path marker = platform::MachineRoot() / "started.txt";
    std::ofstream(marker.string() + ".new") << id;
    std::filesystem::rename(marker.string() + ".new", marker);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (EndPagePrinter(printer.get())) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the cancel never came";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  DWORD written = 0;
  EXPECT_FALSE(WritePrinter(printer.get(), const_cast<char*>("after"), 5, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(EndDocPrinter(printer.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
}

TEST_F(JobTest, AJobCancelledFromAnotherProcessIsNotDelivered) {
  Listener listener;
  AddTcpQueue(u"Fax", listener.port());
  spooler_test::ChildProcess child("SpoolerJobChild.DISABLED_PlaysItsRole", kChildRole, "writer");

  std::filesystem::path marker = machine_.path() / "started.txt";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(marker)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the child never started its job";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  DWORD id = static_cast<DWORD>(std::stoul(spooler_test::ReadFile(marker)));
  Printer admin;
  ASSERT_TRUE(admin.Open(u"Fax", PRINTER_ALL_ACCESS));
  Bytes info = GetJobInfo(admin.get(), id, 2);
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(Narrow(reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDocument), "From the child");
  ASSERT_TRUE(SetJobW(admin.get(), id, 0, nullptr, JOB_CONTROL_CANCEL));

  ASSERT_EQ(child.Wait(), 0);
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(admin.get(), id, 1, nullptr, 0, &needed));
  EXPECT_TRUE(SpoolFiles(machine_).empty());
  EXPECT_TRUE(listener.Stop().empty());
}

// ---------------------------------------------------------------------------
// Jobs whose writer died, and the next start of the spooler.

constexpr char kRecoveryRole[] = "NORVANE_SPOOLER_RECOVERY_CHILD";
constexpr char kRecoveryChild[] = "SpoolerRecoveryChild.DISABLED_PlaysItsRole";

// "<role>.txt" in the machine root holds the id of the job the role started.
void WriteJobMarker(const std::string& role, DWORD id) {
  std::filesystem::path marker = platform::MachineRoot() / (role + ".txt");
  std::ofstream(marker.string() + ".new") << id;
  std::filesystem::rename(marker.string() + ".new", marker);
}

DWORD WaitForJobMarker(const SpoolerMachine& machine, const std::string& role, const ChildProcess& child) {
  std::filesystem::path marker = machine.path() / (role + ".txt");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(marker)) {
    if (!child.running() || std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return static_cast<DWORD>(std::stoul(spooler_test::ReadFile(marker)));
}

// "spooling": dies abruptly in the middle of writing its job.
// "delivering": writes a job larger than a connection's buffers and waits in
// its delivery (to a port that never takes it) until it is killed.
// "starts": opens the queue, the first spooler call of its process.
TEST(SpoolerRecoveryChild, DISABLED_PlaysItsRole) {
  const char* role = std::getenv(kRecoveryRole);
  if (!role) GTEST_SKIP() << "runs only as a child process";
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax")) << GetLastError();
  if (std::string(role) == "starts") return;
  DWORD id = StartDoc(printer.get(), std::u16string(u"Left ") + Wide(role));
  ASSERT_NE(id, 0u) << GetLastError();
  if (std::string(role) == "spooling") {
    ASSERT_TRUE(Write(printer.get(), "half a job"));
    WriteJobMarker(role, id);
    ::kill(::getpid(), SIGKILL);
  }
  ASSERT_STREQ(role, "delivering");
  ASSERT_TRUE(Write(printer.get(), RandomBytes(32 << 20, 7)));
  WriteJobMarker(role, id);
  EndDocPrinter(printer.get());
  ADD_FAILURE() << "the delivery ended before the test killed its writer";
}

TEST_F(JobTest, TheNextSpoolerStartRecoversJobsWhoseWriterDied) {
  StallingPort stalling;
  AddTcpQueue(u"Fax", stalling.port());
  Printer admin;
  ASSERT_TRUE(admin.Open(u"Fax", PRINTER_ALL_ACCESS));
  auto status_of = [&](DWORD id) -> std::optional<DWORD> {
    DWORD needed = 0;
    if (!GetJobW(admin.get(), id, 1, nullptr, 0, &needed) && GetLastError() == ERROR_INVALID_PARAMETER) {
      return std::nullopt;  // no such job
    }
    Bytes info = GetJobInfo(admin.get(), id, 1);
    if (info.empty()) return std::nullopt;
    return reinterpret_cast<const JOB_INFO_1W*>(info.data())->Status;
  };

  ChildProcess spooling_writer(kRecoveryChild, kRecoveryRole, "spooling");
  DWORD spooling = WaitForJobMarker(machine_, "spooling", spooling_writer);
  ASSERT_NE(spooling, 0u);
  EXPECT_EQ(spooling_writer.Wait(), -1) << "it dies of its signal";

  ChildProcess delivering_writer(kRecoveryChild, kRecoveryRole, "delivering");
  DWORD delivering = WaitForJobMarker(machine_, "delivering", delivering_writer);
  ASSERT_NE(delivering, 0u);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(status_of(delivering).value_or(0) & JOB_STATUS_PRINTING)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the delivery never began";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  delivering_writer.Kill();
  EXPECT_FALSE(status_of(spooling)) << "the delivering writer's own spooler start cancelled the job left spooling";

  // A job whose writer lives is left alone, as is the failed history.
  DWORD alive = StartDoc(admin.get(), u"Still written");
  ASSERT_NE(alive, 0u);
  ASSERT_TRUE(Write(admin.get(), "more to come"));
  // A spool file no job names, left by a writer that died before its job
  // was committed.
  { std::ofstream(machine_.path() / "spool" / "09999.SPL") << "orphan"; }

  // This process started the spooler before the writer died: it recovers nothing.
  EXPECT_TRUE(status_of(delivering).value_or(0) & JOB_STATUS_PRINTING);
  EXPECT_EQ(SpoolFiles(machine_).size(), 3u);

  ChildProcess starts(kRecoveryChild, kRecoveryRole, "starts");
  ASSERT_EQ(starts.Wait(), 0);
  EXPECT_FALSE(status_of(spooling));
  ASSERT_TRUE(status_of(delivering));
  EXPECT_EQ(*status_of(delivering) & (JOB_STATUS_ERROR | JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING), JOB_STATUS_ERROR);
  Bytes info = GetJobInfo(admin.get(), delivering, 2);
  ASSERT_NE(reinterpret_cast<const JOB_INFO_2W*>(info.data())->pStatus, nullptr);
  EXPECT_EQ(Narrow(reinterpret_cast<const JOB_INFO_2W*>(info.data())->pStatus),
            "error " + std::to_string(ERROR_PROCESS_ABORTED));
  EXPECT_TRUE(status_of(alive).value_or(0) & JOB_STATUS_SPOOLING);
  std::vector<std::filesystem::path> left = SpoolFiles(machine_);
  ASSERT_EQ(left.size(), 1u) << "only the live job keeps its spool file";
  EXPECT_EQ(spooler_test::ReadFile(left[0]), "more to come");
  ASSERT_TRUE(AbortPrinter(admin.get()));
}

}  // namespace
