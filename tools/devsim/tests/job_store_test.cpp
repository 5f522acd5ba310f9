// JobStore: job numbers go on from what the folder holds, a taken name is
// skipped, and a job never committed leaves nothing behind.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "job_store.h"
#include "temp_folder.h"

namespace devsim {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(JobFolderName, PadsToFourDigitsAndGrowsPastThem) {
  const std::pair<std::size_t, const char*> cases[] = {
      {1, "job-0001"}, {42, "job-0042"}, {9999, "job-9999"}, {10000, "job-10000"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(JobFolderName(number), name);
}

TEST(JobStore, NumbersOnFromTheHighestJobInTheFolder) {
  struct Case {
    const char* name;
    std::vector<const char*> existing;  // folders already there
    std::size_t next;
  };
  const Case cases[] = {
      {"empty folder", {}, 1},
      {"one job", {"job-0001"}, 2},
      {"a gap counts nothing", {"job-0002", "job-0007"}, 8},
      {"more digits", {"job-0003", "job-12345"}, 12346},
      {"other names are not jobs", {"job-", "job-x1", "job-12a", "jobs-0009", ".incoming-abc", "job-+5"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    for (const char* name : c.existing) fs::create_directory(folder.path() / name);
    std::string error;
    const auto store = JobStore::Open(folder.path(), error);
    ASSERT_TRUE(store.has_value()) << error;
    EXPECT_EQ(store->next_number(), c.next);
  }
}

TEST(JobStore, CommitsUnderTheNextFreeNameWithoutReplacingOne) {
  TempFolder folder;
  const fs::path root = folder.path() / "made" / "jobs";  // parents are made too
  std::string error;
  auto store = JobStore::Open(root, error);
  ASSERT_TRUE(store.has_value()) << error;

  auto first = store->Begin(error);
  ASSERT_TRUE(first.has_value()) << error;
  ASSERT_TRUE(first->folder().Write("result.txt", std::vector<std::uint8_t>{'o', 'k'}, error)) << error;
  // Someone else takes job-0002 (empty) while job 1 is written.
  fs::create_directory(root / "job-0002");
  auto second = store->Begin(error);
  ASSERT_TRUE(second.has_value()) << error;

  EXPECT_EQ(store->Commit(*first, error), root / "job-0001") << error;
  EXPECT_EQ(store->Commit(*second, error), root / "job-0003") << error;
  EXPECT_EQ(Names(root), (std::vector<std::string>{"job-0001", "job-0002", "job-0003"}));
  EXPECT_EQ(Names(root / "job-0001"), std::vector<std::string>{"result.txt"});
  EXPECT_TRUE(fs::is_empty(root / "job-0002")) << "the taken name keeps what it had";
  struct stat info {};
  ASSERT_EQ(::stat((root / "job-0001").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "a finished job stays private";
}

// Jobs hold faxes and their senders' digests: private even under umask 000.
TEST(JobStore, KeepsJobsPrivateWhateverTheUmask) {
  TempFolder folder;
  const fs::path root = folder.path() / "jobs";
  const mode_t saved = ::umask(0);
  std::string error;
  auto store = JobStore::Open(root, error);
  std::optional<fs::path> committed;
  if (store) {
    auto job = store->Begin(error);
    if (job && job->folder().Write("job.pjl", std::vector<std::uint8_t>{'x'}, error)) committed = store->Commit(*job, error);
  }
  ::umask(saved);
  ASSERT_TRUE(committed.has_value()) << error;
  auto mode = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  EXPECT_EQ(mode(root), 0700u);
  EXPECT_EQ(mode(*committed), 0700u);
  EXPECT_EQ(mode(*committed / "job.pjl"), 0600u);
}

TEST(JobStore, AJobNeverCommittedLeavesNothing) {
  TempFolder folder;
  std::string error;
  auto store = JobStore::Open(folder.path(), error);
  ASSERT_TRUE(store.has_value()) << error;
  {
    auto job = store->Begin(error);
    ASSERT_TRUE(job.has_value()) << error;
    // Incoming folders are private until they become jobs.
    struct stat info {};
    ASSERT_EQ(::stat(job->folder().path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(job->folder().Write("job.pjl", std::vector<std::uint8_t>{1, 2, 3}, error)) << error;
    auto moved = std::move(*job);  // the moved-from one must not remove it early
    EXPECT_TRUE(fs::exists(moved.folder().path() / "job.pjl"));
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_EQ(store->next_number(), 1u);
}

TEST(JobStore, OpenRemovesIncomingFoldersOfSimulatorsThatAreGone) {
  TempFolder temp;
  std::string error;
  auto writing = JobStore::Open(temp.path(), error);
  ASSERT_TRUE(writing) << error;
  auto live = writing->Begin(error);
  ASSERT_TRUE(live) << error;
  ASSERT_TRUE(live->folder().Write("page-001.tif", std::vector<std::uint8_t>{1, 2, 3}, error)) << error;
  // What a simulator killed in the middle of a job leaves: nobody holds it.
  const fs::path left = temp.path() / ".incoming-Ab12Cd";
  fs::create_directory(left);
  std::ofstream(left / "page-001.tif") << "half a page";

  auto next = JobStore::Open(temp.path(), error);
  ASSERT_TRUE(next) << error;
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(live->folder().path() / "page-001.tif")) << "a job being received is kept";
  auto committed = writing->Commit(*live, error);
  ASSERT_TRUE(committed) << error;
  EXPECT_EQ(Names(temp.path()), std::vector<std::string>{"job-0001"});
}

TEST(JobStore, OpenFailsWhenTheFolderCannotBeMade) {
  TempFolder folder;
  const fs::path file = folder.path() / "a-file";
  { std::ofstream(file) << "x"; }
  std::string error;
  EXPECT_FALSE(JobStore::Open(file / "jobs", error).has_value());
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace devsim
