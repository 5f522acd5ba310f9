// devsim run as a program, a child of the test on 127.0.0.1: jobs sent as
// the spooler's port sends them, stored and read back with libtiff and
// libpng; bad streams kept with their faults; --once, the limits and the
// stop signals; the hold of a device that reads no job until it is stopped.
#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "devsim_process.h"
#include "job_stream_builder.h"
#include "launch_test_support.h"
#include "temp_folder.h"
#include "test_images.h"

namespace devsim {
namespace {

namespace fs = std::filesystem;
using pjldump::Bitmap;
using pjldump::testing::Bytes;
using pjldump::testing::JobStreamBuilder;
using pjldump::testing::MakeSampleJob;
using pjldump::testing::ReadFileBytes;
using platform::testing::TempFolder;
using testing::Connection;
using testing::DevsimProcess;
using testing::ReadText;
using testing::SendJob;
using testing::WaitForPath;

Bytes AsBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The smallest well-formed job: no pages.
Bytes EmptyJob() {
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL JOB NAME = \"empty\"").End();
  return builder.bytes();
}

class DevsimProgram : public ::testing::Test {
 protected:
  void StartDevsim(const std::vector<std::string>& extra = {}) {
    std::string error;
    ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, jobs(), extra, error)) << error;
  }
  fs::path jobs() const { return folder_.path() / "jobs"; }

  // Waits for the job folder; devsim names it only once it is complete.
  fs::path WaitForJob(const char* name) {
    const fs::path job = jobs() / name;
    EXPECT_TRUE(WaitForPath(job, &devsim_)) << name << " did not come; devsim wrote: " << devsim_.Errors();
    return job;
  }

  // Declared first, so the child is ended before its folder goes.
  TempFolder folder_;
  DevsimProcess devsim_;
};

TEST_F(DevsimProgram, StoresTheLinesAndPagesOfAJob) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  const auto sample = MakeSampleJob();
  ASSERT_TRUE(SendJob(devsim_.port(), sample.stream));
  const fs::path job = WaitForJob("job-0001");

  EXPECT_EQ(ReadText(job / "result.txt"), "ok\n");
  EXPECT_EQ(ReadFileBytes(job / "job.pjl"), sample.stream);
  std::string lines;
  for (const auto& line : sample.lines) lines += line + "\n";
  EXPECT_EQ(ReadText(job / "lines.txt"), lines);
  EXPECT_EQ(ReadFileBytes(job / "page-001.tif"), sample.tif_bytes) << "a TIFDATA page is kept as it came";

  const std::pair<const char*, const Bitmap*> pages[] = {{"page-001", &sample.tif_page},
                                                         {"page-002", &sample.pic_page}};
  for (const auto& [stem, wanted] : pages) {
    SCOPED_TRACE(stem);
    const auto tiff = pjldump::testing::ReadTiffFile(job / (std::string(stem) + ".tif"));
    ASSERT_TRUE(tiff.has_value()) << "libtiff cannot read it";
    ASSERT_EQ(tiff->pages.size(), 1u);
    EXPECT_EQ(tiff->pages[0], *wanted);
    EXPECT_EQ(pjldump::testing::ReadPng(ReadFileBytes(job / (std::string(stem) + ".png"))), *wanted);
  }
  EXPECT_TRUE(devsim_.WaitForOutput("devsim: job-0001: ok\n")) << devsim_.Output();
  EXPECT_TRUE(devsim_.Running()) << "without --once it serves on";
}

// The users of --fixture check a job's digest: one that is not made from
// the user's password is the job's fault.
TEST_F(DevsimProgram, RefusesADigestNotMadeFromTheUsersPassword) {
  const fs::path fixture = folder_.path() / "fixture.ini";
  std::ofstream(fixture) << "[user]\nname = alice\npassword = Sesam-0pen\n";
  ASSERT_NO_FATAL_FAILURE(StartDevsim({"--fixture", fixture.string()}));
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL SET USERNAME = \"alice\"").Line("@PJL SET DIGEST=0a1b2c3d");
  builder.Page("TIFDATA[", pjldump::testing::WriteG4Tiff({pjldump::testing::MakePattern(64, 40, 1)})).End();
  ASSERT_TRUE(SendJob(devsim_.port(), builder.bytes()));
  const fs::path job = WaitForJob("job-0001");
  EXPECT_EQ(ReadText(job / "result.txt"), "the digest does not match the password of alice\n");
  EXPECT_TRUE(devsim_.WaitForOutput("devsim: job-0001: the digest does not match the password of alice\n"))
      << devsim_.Output();
}

TEST_F(DevsimProgram, KeepsABadStreamWithItsFaultAndServesOn) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  Bytes noise(3000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 131 + 17);
  JobStreamBuilder unended;
  unended.Begin().Line("@PJL JOB NAME = \"cut\"");
  JobStreamBuilder undecodable;
  undecodable.Begin().Line("@PJL SET PAPERWIDTH = 8").Line("@PJL SET PAPERLENGTH = 8").Page("PICDATA[", Bytes{0});
  undecodable.End();

  struct Case {
    const char* name;
    Bytes stream;
    const char* job;
    std::string result;  // how result.txt starts
  };
  const Case cases[] = {
      {"binary noise", noise, "job-0001", "offset 0: stream does not start with the universal exit sequence\n"},
      {"a block longer than the stream", AsBytes("\x1B%-12345X@PJL \r\n@PJL SET GDILENGTH = 9\r\nTIFDATA[abc]\r\n"),
       "job-0002", "offset 16: GDILENGTH is larger than the bytes that remain\n"},
      {"no end of job", unended.bytes(), "job-0003", "offset "},
      {"a page that does not decode", undecodable.bytes(), "job-0004", "page 1 (PICDATA at offset "},
      {"a good job after them", MakeSampleJob().stream, "job-0005", "ok\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SendJob(devsim_.port(), c.stream));
    const fs::path job = WaitForJob(c.job);
    EXPECT_EQ(ReadFileBytes(job / "job.pjl"), c.stream);
    const std::string result = ReadText(job / "result.txt");
    EXPECT_TRUE(result.starts_with(c.result)) << result;
  }
  EXPECT_EQ(ReadText(jobs() / "job-0003" / "result.txt"),
            "offset " + std::to_string(unended.size()) +
                ": stream does not end with @PJL EOJ and the universal exit sequence\n");
  EXPECT_TRUE(fs::exists(jobs() / "job-0004" / "lines.txt")) << "a stream that parses keeps its lines";
  EXPECT_FALSE(fs::exists(jobs() / "job-0001" / "lines.txt"));
  EXPECT_TRUE(devsim_.Running());
}

TEST_F(DevsimProgram, AConnectionWithoutBytesIsNoJob) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  {
    Connection probe(devsim_.port());
    ASSERT_TRUE(probe.connected());
  }
  const Bytes job = EmptyJob();
  ASSERT_TRUE(SendJob(devsim_.port(), job));
  // Connections are served in order: had the probe been a job, this were job-0002.
  const fs::path first = WaitForJob("job-0001");
  EXPECT_EQ(ReadFileBytes(first / "job.pjl"), job);
  EXPECT_EQ(ReadText(first / "result.txt"), "ok\n");
}

TEST_F(DevsimProgram, EndsAJobAtTheSizeLimitAndAtTheIdleTimeOut) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim({"--max-job-bytes", "1000", "--idle-timeout-ms", "300"}));
  Bytes large(4000, 'x');
  // The simulator hangs up at the limit, so the send may fail; the job is kept all the same.
  SendJob(devsim_.port(), large);
  const fs::path too_large = WaitForJob("job-0001");
  EXPECT_EQ(ReadText(too_large / "result.txt"), "the sender sent more than 1000 bytes\n");
  EXPECT_EQ(ReadFileBytes(too_large / "job.pjl"), Bytes(1000, 'x'));

  const Bytes start = AsBytes("\x1B%-12345X@PJL \r\n");
  Connection silent(devsim_.port());
  ASSERT_TRUE(silent.Send(start));
  const fs::path idle = WaitForJob("job-0002");  // while `silent` stays open
  EXPECT_EQ(ReadText(idle / "result.txt"), "the sender sent nothing for 300 ms and did not close\n");
  EXPECT_EQ(ReadFileBytes(idle / "job.pjl"), start);

  ASSERT_TRUE(SendJob(devsim_.port(), EmptyJob()));
  EXPECT_EQ(ReadText(WaitForJob("job-0003") / "result.txt"), "ok\n");
}

TEST_F(DevsimProgram, EndsAfterOneJobWithOnce) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim({"--once"}));
  ASSERT_TRUE(SendJob(devsim_.port(), EmptyJob()));
  EXPECT_EQ(devsim_.WaitForExit(), 0) << devsim_.Errors();
  EXPECT_EQ(ReadText(jobs() / "job-0001" / "result.txt"), "ok\n");
  EXPECT_FALSE(Connection(devsim_.port()).connected()) << "nobody listens any more";
}

TEST_F(DevsimProgram, EndsAsFailedWithOnceWhenTheJobCannotBeStored) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim({"--once"}));
  fs::remove_all(jobs());
  ASSERT_TRUE(SendJob(devsim_.port(), EmptyJob()));
  EXPECT_EQ(devsim_.WaitForExit(), 1);
  EXPECT_NE(devsim_.Output().find("devsim: a job of " + std::to_string(EmptyJob().size()) +
                                  " bytes could not be stored: cannot create a folder in "),
            std::string::npos)
      << devsim_.Output();
}

// A sender that sends half its job and waits holds only its own connection.
TEST_F(DevsimProgram, ServesOtherSendersWhileOneIsSlow) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  const Bytes stream = MakeSampleJob().stream;
  const auto half = static_cast<std::ptrdiff_t>(stream.size() / 2);
  Connection slow(devsim_.port());
  ASSERT_TRUE(slow.Send(std::span(stream).first(static_cast<std::size_t>(half))));
  ASSERT_TRUE(devsim_.WaitForOutput("devsim: job port: a connection from 127.0.0.1:")) << devsim_.Output();

  ASSERT_TRUE(SendJob(devsim_.port(), EmptyJob()));
  EXPECT_EQ(ReadText(WaitForJob("job-0001") / "result.txt"), "ok\n");
  EXPECT_EQ(ReadFileBytes(jobs() / "job-0001" / "job.pjl"), EmptyJob());

  ASSERT_TRUE(slow.Send(std::span(stream).subspan(static_cast<std::size_t>(half))));
  slow.Close();
  EXPECT_EQ(ReadText(WaitForJob("job-0002") / "result.txt"), "ok\n");
  EXPECT_EQ(ReadFileBytes(jobs() / "job-0002" / "job.pjl"), stream);
}

TEST_F(DevsimProgram, RefusesConnectionsPastItsLimitAndEndsAJobAtItsTimeOut) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim({"--max-connections", "1", "--job-timeout-ms", "300"}));
  const Bytes stream = MakeSampleJob().stream;
  const std::span<const std::uint8_t> half = std::span(stream).first(stream.size() / 2);
  Connection slow(devsim_.port());
  ASSERT_TRUE(slow.Send(half));
  ASSERT_TRUE(devsim_.WaitForOutput("devsim: job port: a connection from 127.0.0.1:")) << devsim_.Output();
  Connection second(devsim_.port());
  EXPECT_TRUE(devsim_.WaitForOutput(" refused: the most at once (1) are being served\n")) << devsim_.Output();

  // The slow sender never closes; its job ends at the job's time-out
  // though the idle time-out is far off.
  const fs::path job = WaitForJob("job-0001");
  EXPECT_EQ(ReadText(job / "result.txt"), "the sender had not sent the whole job after 300 ms\n");
  EXPECT_EQ(ReadFileBytes(job / "job.pjl"), Bytes(half.begin(), half.end()));
  EXPECT_FALSE(fs::exists(jobs() / "job-0002")) << "the refused connection is no job";
}

TEST_F(DevsimProgram, ListensOnTheLoopbackAddressOnly) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  EXPECT_TRUE(devsim_.WaitForOutput("devsim: job port listening on 127.0.0.1:" + std::to_string(devsim_.port()) +
                                    "\n"));
  EXPECT_TRUE(Connection(devsim_.port(), "127.0.0.1").connected());
  Connection other(devsim_.port(), "127.0.0.2");
  EXPECT_FALSE(other.connected());
  EXPECT_EQ(other.error_code(), ECONNREFUSED);
}

TEST(DevsimStop, EndsCleanlyOnSigtermAndSigintAndKeepsTheJobInHand) {
  struct Case {
    const char* name;
    int signal;
    bool mid_job;
  };
  const Case cases[] = {
      {"SIGTERM while waiting", SIGTERM, false},
      {"SIGINT while waiting", SIGINT, false},
      {"SIGTERM while a job comes in", SIGTERM, true},
  };
  const Bytes stream = MakeSampleJob().stream;
  const Bytes half(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    DevsimProcess devsim;
    std::string error;
    ASSERT_TRUE(devsim.Start(DEVSIM_PROGRAM, folder.path() / "jobs", {}, error)) << error;
    std::optional<Connection> sender;
    if (c.mid_job) {
      sender.emplace(devsim.port());
      ASSERT_TRUE(sender->Send(half));
      // The job is being received once the connection is announced.
      ASSERT_TRUE(devsim.WaitForOutput("devsim: job port: a connection from 127.0.0.1:")) << devsim.Output();
    }
    devsim.Signal(c.signal);
    EXPECT_EQ(devsim.WaitForExit(), 0) << devsim.Errors();
    EXPECT_NE(devsim.Output().find("devsim: stopped\n"), std::string::npos) << devsim.Output();
    const fs::path job = folder.path() / "jobs" / "job-0001";
    EXPECT_EQ(fs::exists(job), c.mid_job);
    if (c.mid_job) {
      EXPECT_EQ(ReadText(job / "result.txt"), "the simulator was stopped before the sender closed\n");
      EXPECT_EQ(ReadFileBytes(job / "job.pjl"), half);
    }
  }
}

// A device that holds its connections (for tests that catch a job while it
// is delivered) takes a job only when it is stopped, and then whole.
TEST(DevsimHold, TakesAHeldJobOnlyWhenStopped) {
  const Bytes stream = MakeSampleJob().stream;
  TempFolder folder;
  DevsimProcess devsim;
  {
    platform::testing::ScopedEnvironmentVariable hold("DEVSIM_HOLD_JOBS", "1");
    std::string error;
    ASSERT_TRUE(devsim.Start(DEVSIM_PROGRAM, folder.path() / "jobs", {}, error)) << error;
  }
  Connection sender(devsim.port());
  ASSERT_TRUE(sender.Send(stream));
  sender.Close();
  ASSERT_TRUE(devsim.WaitForOutput("devsim: job port: the connection is held unread until the simulator stops\n"))
      << devsim.Output();
  const fs::path job = folder.path() / "jobs" / "job-0001";
  EXPECT_FALSE(fs::exists(job)) << "a held job is not stored";

  devsim.Signal(SIGTERM);
  EXPECT_EQ(devsim.WaitForExit(), 0) << devsim.Errors();
  EXPECT_EQ(ReadText(job / "result.txt"), "ok\n");
  EXPECT_EQ(ReadFileBytes(job / "job.pjl"), stream);
}

TEST(DevsimStart, FailsWithoutServingOnABadCommandLineOrATakenPort) {
  TempFolder folder;
  // A port someone else listens on.
  testing::DevsimProcess holder;
  std::string error;
  ASSERT_TRUE(holder.Start(DEVSIM_PROGRAM, folder.path() / "holder", {}, error)) << error;
  const std::string taken = std::to_string(holder.port());
  const std::string out = (folder.path() / "jobs").string();
  const std::string not_a_folder = (folder.path() / "a-file").string();
  { std::ofstream(not_a_folder) << "x"; }

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string error;
  };
  const Case cases[] = {
      {"no --out", {}, 2, "devsim: --out DIR is required\nusage: devsim --out DIR"},
      {"unknown option", {"--out", out, "--http"}, 2, "unknown option --http"},
      {"port out of range", {"--out", out, "--port", "70000"}, 2, "--port needs a number from 0 to 65535"},
      {"taken port", {"--out", out, "--port", taken}, 1, "cannot bind the job port on 127.0.0.1:" + taken},
      {"out is a file", {"--out", not_a_folder + "/jobs"}, 1, "cannot create"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevsimProcess devsim;
    std::vector<std::string> argv = {DEVSIM_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ASSERT_TRUE(devsim.Spawn(argv, error)) << error;
    EXPECT_EQ(devsim.WaitForExit(), c.exit_code);
    EXPECT_NE(devsim.Errors().find(c.error), std::string::npos) << devsim.Errors();
  }
}

}  // namespace
}  // namespace devsim
