// A stop signal in the middle of a job, on the user's path: faxprint
// cancels the job, nothing is delivered, and its private folders are gone.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devsim_process.h"
#include "launch_test_support.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

namespace fs = std::filesystem;

// The private folders faxprint has made in `temp`.
std::vector<fs::path> PrivateFolders(const fs::path& temp) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(temp, ignored)) {
    if (entry.path().filename().string().starts_with("faxprint-")) found.push_back(entry.path());
  }
  return found;
}

// Waits (bounded) until a journal is being recorded in `temp`.
bool WaitForJournal(const fs::path& temp, devsim::testing::DevsimProcess& faxprint) {
  for (int round = 0; round < 6000 && faxprint.Running(); ++round) {
    for (const auto& folder : PrivateFolders(temp)) {
      if (fs::exists(folder / "job.nvjl")) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(FaxprintInterruptEndToEnd, AStopSignalCancelsTheJobAndLeavesNoFiles) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    platform::testing::TempMachineRoot root;
    platform::testing::TempFolder folder;
    const fs::path temp = folder.path() / "temp";
    fs::create_directory(temp);
    platform::testing::ScopedEnvironmentVariable tmpdir("TMPDIR", temp.string());
    // Far more pages than are drawn before the signal comes.
    const fs::path text = folder.path() / "long.txt";
    {
      std::ofstream out(text, std::ios::binary);
      for (int page = 0; page < 2000; ++page) out << "page " << page << "\f";
    }
    devsim::testing::DevsimProcess faxprint;
    std::string error;
    ASSERT_TRUE(faxprint.Spawn({FAXPRINT_PROGRAM, "--max-pages", "5000", text.string()}, error)) << error;
    ASSERT_TRUE(WaitForJournal(temp, faxprint)) << faxprint.Errors();
    faxprint.Signal(signal);
    EXPECT_EQ(faxprint.WaitForExit(), 1) << faxprint.Errors();
    const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
    EXPECT_NE(faxprint.Errors().find("interrupted by " + name + "; the job was cancelled"), std::string::npos)
        << faxprint.Errors();
    EXPECT_TRUE(PrivateFolders(temp).empty()) << "the journal and the simulator's folder are removed";
    EXPECT_FALSE(fs::exists(root.path() / "devsim" / "job-0001")) << "nothing is delivered";
  }
}

}  // namespace
}  // namespace faxprint
