// A job whose processes die: each process of a faxprint job (faxprint, the
// spooler side that plays the journal, the device simulator) is killed with
// SIGKILL at each stage of the job (while the journal is recorded, while the
// spooler side writes the spooler job, while the job is delivered). The
// processes left end by themselves, and after the next faxprint job (the
// recovery: the spooler's start, faxprint's and devsim's own) nothing of the
// killed job is left but the queue's history of a failed delivery. A job
// whose device was killed ends at once and says so.
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devsim_process.h"
#include "launch_test_support.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"
#include "queue_jobs.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A bound on each wait for a stage or an end: only a hung job comes near it.
constexpr std::chrono::seconds kWaitLimit{120};

enum class Victim { kFaxprint, kSpoolerSide, kDevsim };
enum class Stage { kRecording, kPlaying, kDelivering };

struct KillCase {
  Victim victim;
  Stage stage;
};

std::string VictimName(Victim victim) {
  switch (victim) {
    case Victim::kFaxprint: return "faxprint";
    case Victim::kSpoolerSide: return "print_processor";
    case Victim::kDevsim: return "devsim";
  }
  return "";
}

std::string StageName(Stage stage) {
  switch (stage) {
    case Stage::kRecording: return "Recording";
    case Stage::kPlaying: return "Playing";
    case Stage::kDelivering: return "Delivering";
  }
  return "";
}

// The processes whose command line names `needle` (each job's processes name
// the test's own temporary folder), with argv[0]'s file name.
struct Process {
  pid_t pid;
  std::string name;
};
std::vector<Process> ProcessesNaming(const std::string& needle) {
  std::vector<Process> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string cmdline = text.str();
    if (cmdline.empty() || cmdline.find(needle) == std::string::npos) continue;
    const std::string program = cmdline.substr(0, cmdline.find('\0'));
    found.push_back({static_cast<pid_t>(std::stol(pid)), fs::path(program).filename().string()});
  }
  return found;
}

std::optional<pid_t> ProcessOf(const std::string& needle, const std::string& name) {
  for (const Process& process : ProcessesNaming(needle)) {
    if (process.name == name) return process.pid;
  }
  return std::nullopt;
}

using testing::QueueJob;

// The default queue's jobs, read through the spooler as faxadmin reads them.
std::vector<QueueJob> DefaultQueueJobs() { return testing::ReadQueueJobs(u"Norvane Fax"); }

bool HasJournal(const fs::path& temp) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(temp, ignored)) {
    if (entry.path().filename().string().starts_with("faxprint-") && fs::exists(entry.path() / "job.nvjl")) {
      return true;
    }
  }
  return false;
}

bool Reached(Stage stage, const fs::path& temp) {
  if (stage == Stage::kRecording) return HasJournal(temp);
  for (const QueueJob& job : DefaultQueueJobs()) {
    if (stage == Stage::kPlaying && (job.status & JOB_STATUS_SPOOLING) && job.size > 0) return true;
    if (stage == Stage::kDelivering && (job.status & JOB_STATUS_PRINTING)) return true;
  }
  return false;
}

std::vector<std::string> NamesIn(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

// The pages faxprint says it recorded before the device ended, in "...
// while the job was recorded (N pages); the job was cancelled".
std::optional<int> PagesRecordedBeforeTheEnd(const std::string& errors) {
  const std::string before = " while the job was recorded (";
  const std::string after = " pages); the job was cancelled";
  const auto start = errors.find(before);
  if (start == std::string::npos) return std::nullopt;
  const auto end = errors.find(after, start);
  if (end == std::string::npos) return std::nullopt;
  const std::string number = errors.substr(start + before.size(), end - start - before.size());
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(number);
}

class FaxprintKillEndToEnd : public ::testing::TestWithParam<KillCase> {};

TEST_P(FaxprintKillEndToEnd, AKilledProcessLeavesNothingButTheHistory) {
  const KillCase c = GetParam();
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  const fs::path temp = folder.path() / "temp";
  fs::create_directory(temp);
  platform::testing::ScopedEnvironmentVariable tmpdir("TMPDIR", temp.string());
  // Long enough to be caught recording or playing; a job to be caught
  // delivering is recorded whole first, so it is shorter.
  const int pages = c.stage == Stage::kDelivering ? 600 : 2000;
  const fs::path text = folder.path() / "long.txt";
  {
    std::ofstream out(text, std::ios::binary);
    for (int page = 0; page < pages; ++page) out << "page " << page << "\f";
  }

  devsim::testing::DevsimProcess faxprint;
  std::string error;
  {
    // A delivery ends as soon as the device has read the job: the device of
    // this job (faxprint's, which inherits the variable) reads none of it
    // until it stops, so that the job is still being delivered at the kill.
    std::optional<platform::testing::ScopedEnvironmentVariable> hold;
    if (c.stage == Stage::kDelivering) hold.emplace("DEVSIM_HOLD_JOBS", "1");
    ASSERT_TRUE(faxprint.Spawn({FAXPRINT_PROGRAM, "--max-pages", "5000", text.string()}, error)) << error;
  }
  const auto deadline = Clock::now() + kWaitLimit;
  while (!Reached(c.stage, temp)) {
    ASSERT_TRUE(faxprint.Running()) << "the job ended before the stage: " << faxprint.Output() << faxprint.Errors();
    ASSERT_LT(Clock::now(), deadline) << "the job never reached the stage";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (c.victim == Victim::kFaxprint) {
    faxprint.Signal(SIGKILL);
  } else {
    // The journal can appear before faxprint has started the spooler side:
    // the victim is waited for while the stage lasts.
    auto pid = ProcessOf(temp.string(), VictimName(c.victim));
    while (!pid && faxprint.Running() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      pid = ProcessOf(temp.string(), VictimName(c.victim));
    }
    ASSERT_TRUE(pid) << VictimName(c.victim) << " does not run";
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
  }

  // faxprint ends by itself, the job failed (or by its signal); its children
  // do not live on after it. A job whose device died while it was recorded
  // is recorded whole before its delivery fails: under the sanitizers that
  // takes longer than a simulator's usual wait.
  const auto ended_by = Clock::now() + kWaitLimit;
  while (faxprint.Running()) {
    ASSERT_LT(Clock::now(), ended_by) << "faxprint did not end: " << faxprint.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::optional<int> exit_code = faxprint.WaitForExit();
  if (c.victim == Victim::kFaxprint) {
    EXPECT_FALSE(exit_code);
  } else {
    ASSERT_TRUE(exit_code) << "faxprint did not end: " << faxprint.Errors();
    EXPECT_NE(*exit_code, 0) << faxprint.Output();
  }
  if (c.victim == Victim::kDevsim) {
    // The job ends as soon as its device has: it says so, and while the
    // job was recorded no page more was made.
    const std::string errors = faxprint.Errors();
    EXPECT_NE(errors.find("faxprint: the device simulator was killed by SIGKILL"), std::string::npos) << errors;
    const std::optional<int> recorded = PagesRecordedBeforeTheEnd(errors);
    if (c.stage == Stage::kRecording) {
      EXPECT_TRUE(recorded) << errors;
    }
    if (c.stage == Stage::kDelivering) {
      EXPECT_NE(errors.find("before the job was delivered; nothing was delivered"), std::string::npos) << errors;
    }
    if (recorded) {
      EXPECT_LT(*recorded, pages) << errors;
    }
    // The cancelled job is gone at once, not at the next spooler start: a
    // job cut off while delivered stays only as its history.
    EXPECT_EQ(NamesIn(root.path() / "spool", ""), std::vector<std::string>{}) << "no spool file";
    for (const QueueJob& job : DefaultQueueJobs()) {
      EXPECT_FALSE(job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) << "job " << job.id;
    }
  }
  const auto gone_by = Clock::now() + kWaitLimit;
  while (!ProcessesNaming(temp.string()).empty()) {
    ASSERT_LT(Clock::now(), gone_by) << ProcessesNaming(temp.string()).front().name << " lives on";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // The next job recovers what the killed one left, and is delivered itself.
  const auto next = platform::testing::RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
  ASSERT_EQ(next.exit_code, 0) << next.errors;

  EXPECT_EQ(NamesIn(temp, "faxprint-"), std::vector<std::string>{}) << "no journal, no ready folder";
  EXPECT_EQ(NamesIn(root.path() / "spool", ""), std::vector<std::string>{}) << "no spool file";
  EXPECT_EQ(NamesIn(root.path() / "devsim", ".incoming-"), std::vector<std::string>{}) << "no half-stored job";
  const std::vector<QueueJob> history = DefaultQueueJobs();
  // A job killed while delivered was not delivered: its failure is kept.
  if (c.stage == Stage::kDelivering) {
    EXPECT_EQ(history.size(), 1u) << "the killed job's history";
  }
  for (const QueueJob& job : history) {
    SCOPED_TRACE("job " + std::to_string(job.id));
    EXPECT_TRUE(job.status & JOB_STATUS_ERROR) << "only the history of a failed job stays, status " << job.status;
    EXPECT_FALSE(job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING));
  }
}

// A device that takes the job but cannot store it: faxprint fails the job
// with the device's own words, and no half-stored job is left.
TEST(FaxprintDeviceEndToEnd, ADeviceThatCannotStoreTheJobSaysWhyThroughFaxprint) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  const fs::path temp = folder.path() / "temp";
  fs::create_directory(temp);
  platform::testing::ScopedEnvironmentVariable tmpdir("TMPDIR", temp.string());
  devsim::testing::DevsimProcess faxprint;
  std::string error;
  {
    // The device reads the job only when it stops: its folder goes first.
    platform::testing::ScopedEnvironmentVariable hold("DEVSIM_HOLD_JOBS", "1");
    ASSERT_TRUE(faxprint.Spawn({FAXPRINT_PROGRAM, SAMPLE_PBM}, error)) << error;
  }
  const auto deadline = Clock::now() + kWaitLimit;
  while (!Reached(Stage::kDelivering, temp)) {
    ASSERT_TRUE(faxprint.Running()) << "the job ended before its delivery: " << faxprint.Errors();
    ASSERT_LT(Clock::now(), deadline) << "the job was never delivered";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto devsim = ProcessOf(temp.string(), "devsim");
  ASSERT_TRUE(devsim);
  fs::remove_all(root.path() / "devsim");
  ASSERT_EQ(::kill(*devsim, SIGTERM), 0);

  EXPECT_EQ(faxprint.WaitForExit(), 1) << faxprint.Output();
  const std::string errors = faxprint.Errors();
  EXPECT_NE(errors.find("faxprint: the device simulator "), std::string::npos) << errors;
  EXPECT_NE(errors.find("could not be stored: cannot create a folder in " + (root.path() / "devsim").string()),
            std::string::npos)
      << errors;
  EXPECT_EQ(faxprint.Output().find("faxprint: the job is in"), std::string::npos) << faxprint.Output();
  EXPECT_EQ(NamesIn(root.path() / "devsim", ""), std::vector<std::string>{}) << "no job, whole or half";
}

std::vector<KillCase> AllCases() {
  std::vector<KillCase> cases;
  for (Victim victim : {Victim::kFaxprint, Victim::kSpoolerSide, Victim::kDevsim}) {
    for (Stage stage : {Stage::kRecording, Stage::kPlaying, Stage::kDelivering}) cases.push_back({victim, stage});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachProcessAtEachStage, FaxprintKillEndToEnd, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                           std::string victim = VictimName(info.param.victim);
                           std::erase(victim, '_');
                           return victim + "While" + StageName(info.param.stage);
                         });

}  // namespace
}  // namespace faxprint
