// DumpJob's bounds: the limits a job may cost, pages too large to be
// written back in one of their forms, and a page file that cannot be
// written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "job_stream_builder.h"
#include "pjldump/job_files.h"
#include "temp_folder.h"

namespace pjldump {
namespace {

using platform::testing::TempFolder;
using testing::Bytes;
using testing::JobStreamBuilder;
using testing::MakePattern;

// Three pages of 64 x 40 px, 320 decoded bytes each.
constexpr std::uint64_t kPageBytes = 8 * 40;

Bytes ThreePageJob(bool as_body) {
  const std::vector<Bitmap> pages = {MakePattern(64, 40, 0), MakePattern(64, 40, 1), MakePattern(64, 40, 2)};
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL ENTER LANGUAGE = GDIF");
  if (as_body) {
    builder.Raw(testing::WriteG4Tiff(pages));
  } else {
    for (const auto& page : pages) builder.Page("TIFDATA[", testing::WriteG4Tiff({page}));
  }
  builder.End();
  return builder.bytes();
}

enum class Limit { kPages, kDecodedBytes, kDeadline };

struct LimitCase {
  const char* name;
  Limit limit;
  std::size_t pages_kept;
  const char* fault;
};

constexpr LimitCase kLimitCases[] = {
    {"two pages", Limit::kPages, 2, "the job has more than 2 pages: page 3 and those after it are not decoded"},
    {"two pages' bytes and a little", Limit::kDecodedBytes, 2,
     "the job's pages decode to more than 700 bytes: page 3 and those after it are not decoded"},
    {"a deadline already past", Limit::kDeadline, 0,
     "the job took longer than its time to decode: page 1 and those after it are not decoded"},
};

TEST(JobDump, EndsAJobAtEachOfItsLimits) {
  for (bool as_body : {false, true}) {
    const Bytes stream = ThreePageJob(as_body);
    auto job = ParseJobStream(stream);
    ASSERT_TRUE(job.ok()) << DescribeParseError(job.error);
    for (const auto& c : kLimitCases) {
      SCOPED_TRACE(std::string(c.name) + (as_body ? ", TIFF body" : ", TIFDATA pages"));
      DumpLimits limits;
      if (c.limit == Limit::kPages) limits.max_pages = 2;
      if (c.limit == Limit::kDecodedBytes) limits.max_decoded_bytes = 2 * kPageBytes + 60;
      if (c.limit == Limit::kDeadline) limits.deadline = std::chrono::steady_clock::time_point{};
      TempFolder folder;
      const OutputFolder out(folder.path());
      const JobDump dump = DumpJob(*job.value, &out, limits);
      EXPECT_EQ(dump.pages.size(), c.pages_kept);
      EXPECT_EQ(dump.errors, std::vector<std::string>{c.fault});
      for (std::size_t number = 1; number <= 3; ++number) {
        EXPECT_EQ(std::filesystem::exists(folder.path() / PageFileName(number, "png")), number <= c.pages_kept)
            << "page " << number;
      }
    }
  }
}

// Page 2's PNG cannot be written (a folder has its name): that is the
// job's first fault, and it ends page 2's block, so a TIFF body's page 3 is
// never decoded nor limited, while a TIFDATA page 3 is a block of its own.
TEST(JobDump, APageFileThatCannotBeWrittenEndsItsBlockInPageOrder) {
  struct Case {
    const char* name;
    bool as_body;
    bool limited;  // to two pages' bytes and a little
    std::size_t pages_kept;
    bool limit_fault;
  };
  constexpr Case kCases[] = {
      {"TIFDATA pages", false, false, 3, false},
      {"TIFDATA pages, limited", false, true, 2, true},
      {"TIFF body", true, false, 2, false},
      {"TIFF body, limited", true, true, 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = ThreePageJob(c.as_body);
    auto job = ParseJobStream(stream);
    ASSERT_TRUE(job.ok()) << DescribeParseError(job.error);
    DumpLimits limits;
    if (c.limited) limits.max_decoded_bytes = 2 * kPageBytes + 60;
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / PageFileName(2, "png"));
    const OutputFolder out(folder.path());
    const JobDump dump = DumpJob(*job.value, &out, limits);
    std::vector<std::string> faults{"cannot write " + (folder.path() / PageFileName(2, "png")).string() +
                                    ": Is a directory"};
    if (c.limit_fault) {
      faults.push_back("the job's pages decode to more than 700 bytes: page 3 and those after it are not decoded");
    }
    EXPECT_EQ(dump.errors, faults);
    ASSERT_EQ(dump.pages.size(), c.pages_kept);
    for (const auto& page : dump.pages) EXPECT_EQ(page.pages_in_block, c.as_body ? 2u : 1u);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / PageFileName(1, "png")));
    for (const char* form : {"tif", "png"}) {
      EXPECT_EQ(std::filesystem::exists(folder.path() / PageFileName(3, form)), c.pages_kept == 3) << form;
    }
  }
}

TEST(JobDump, TheDefaultLimitsTakeAnOrdinaryJobWhole) {
  const Bytes stream = ThreePageJob(true);
  auto job = ParseJobStream(stream);
  ASSERT_TRUE(job.ok());
  const JobDump dump = DumpJob(*job.value, nullptr);
  EXPECT_TRUE(dump.ok()) << dump.errors.front();
  ASSERT_EQ(dump.pages.size(), 3u);
  EXPECT_EQ(DescribePage(dump.pages[2]).substr(0, 30), "page 3: TIFF body page 3 of 3,");
}

// A blank page of the largest size decodes from a few kilobytes, but its G4
// TIFF cannot be made again within the writer's allocation limit: it stays
// as it came, in the job's body, and the job is still well-formed.
TEST(JobDump, KeepsAPageTooLargeToWriteBackAsItCame) {
  const Bytes body = testing::WriteG4Tiff({Bitmap::White(32768, kMaxPageSidePx)});
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL ENTER LANGUAGE = GDIF").Raw(body).End();
  auto job = ParseJobStream(builder.bytes());
  ASSERT_TRUE(job.ok()) << DescribeParseError(job.error);
  TempFolder folder;
  const OutputFolder out(folder.path());
  const JobDump dump = DumpJob(*job.value, &out);
  EXPECT_TRUE(dump.ok()) << dump.errors.front();
  ASSERT_EQ(dump.pages.size(), 1u);
  ASSERT_EQ(dump.notes.size(), 1u);
  EXPECT_TRUE(dump.notes[0].starts_with("page 1 decoded but is too large to write back as TIFF (")) << dump.notes[0];
  EXPECT_TRUE(dump.notes[0].ends_with("); kept as received in job-body.tif")) << dump.notes[0];
  EXPECT_EQ(testing::ReadFileBytes(folder.path() / "job-body.tif"), body);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "page-001.tif"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "page-001.png"));
}

}  // namespace
}  // namespace pjldump
