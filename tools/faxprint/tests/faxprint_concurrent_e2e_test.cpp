// Jobs printed at once on one machine root, each through both processes and
// the driver to the embedded default device: every one is delivered, to a
// job folder of its own, and reported as delivered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "job_sheets.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

using platform::testing::ProgramResult;
using platform::testing::RunProgram;

TEST(FaxprintConcurrentEndToEnd, JobsAtOnceOnOneMachineRootAllDeliver) {
  platform::testing::TempMachineRoot root;
  constexpr std::size_t kJobs = 3;
  std::vector<ProgramResult> results(kJobs);
  std::vector<std::thread> jobs;
  for (std::size_t i = 0; i < kJobs; ++i) {
    jobs.emplace_back([&results, i] { results[i] = RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM}); });
  }
  for (auto& job : jobs) job.join();

  std::set<std::filesystem::path> folders;
  for (std::size_t i = 0; i < kJobs; ++i) {
    SCOPED_TRACE("job " + std::to_string(i + 1));
    EXPECT_EQ(results[i].exit_code, 0) << results[i].errors;
    EXPECT_NE(results[i].output.find("3 pages printed"), std::string::npos) << results[i].output;
    const auto folder = testing::JobFolderOf(results[i].output);
    ASSERT_FALSE(folder.empty()) << results[i].output;
    folders.insert(folder);
    EXPECT_EQ(testing::DecodeJobSheets(folder).size(), 3u);
    // Reported as delivered only when the device stored the job whole.
    std::ifstream result(folder / "result.txt");
    std::string verdict;
    std::getline(result, verdict);
    EXPECT_EQ(verdict, "ok");
  }
  EXPECT_EQ(folders.size(), kJobs) << "each job is reported with its own folder";
}

}  // namespace
}  // namespace faxprint
