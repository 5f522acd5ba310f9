// StoreJob: each kind of received stream becomes a job folder with exactly
// the files it should have, and a result that names its fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "job_port.h"
#include "job_stream_builder.h"
#include "temp_folder.h"
#include "test_images.h"

namespace devsim {
namespace {

namespace fs = std::filesystem;
using pjldump::testing::Bytes;
using pjldump::testing::JobStreamBuilder;
using pjldump::testing::MakeSampleJob;
using pjldump::testing::ReadFileBytes;
using platform::testing::TempFolder;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadText(const fs::path& path) {
  const Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

Bytes AsBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(StoreJob, KeepsEachStreamWithTheFilesItsOutcomeAllows) {
  const auto sample = MakeSampleJob();
  JobStreamBuilder undecodable;
  undecodable.Begin().Line("@PJL SET PAPERWIDTH = 8").Line("@PJL SET PAPERLENGTH = 8").Page("PICDATA[", Bytes{0});
  undecodable.End();
  const std::string undecodable_offset = std::to_string(undecodable.size() - std::string_view("]\r\n@PJL EOJ\r\n").size() -
                                                        pjldump::testing::kUel.size() - 1);
  const std::vector<std::string> lines_and_pages = {"job.pjl",      "lines.txt",    "page-001.png", "page-001.tif",
                                                    "page-002.png", "page-002.tif", "result.txt"};
  const std::vector<std::string> stream_only = {"job.pjl", "result.txt"};

  struct Case {
    const char* name;
    Bytes bytes;
    ReceiveEnd end;
    int error_code;
    std::vector<std::string> files;
    std::string result;
  };
  const Case cases[] = {
      {"a whole job", sample.stream, ReceiveEnd::kPeerClosed, 0, lines_and_pages, "ok\n"},
      {"not a job stream", AsBytes("GET / HTTP/1.0\r\n\r\n"), ReceiveEnd::kPeerClosed, 0, stream_only,
       "offset 0: stream does not start with the universal exit sequence\n"},
      {"a block longer than the stream", AsBytes("\x1B%-12345X@PJL \r\n@PJL SET GDILENGTH = 9\r\nTIFDATA[abc]\r\n"),
       ReceiveEnd::kPeerClosed, 0, stream_only, "offset 16: GDILENGTH is larger than the bytes that remain\n"},
      {"a page that does not decode", undecodable.bytes(), ReceiveEnd::kPeerClosed, 0,
       {"job.pjl", "lines.txt", "result.txt"}, "page 1 (PICDATA at offset " + undecodable_offset + "): "},
      {"more than the limit", sample.stream, ReceiveEnd::kTooLarge, 0, stream_only,
       "the sender sent more than 4096 bytes\n"},
      {"a silent sender", sample.stream, ReceiveEnd::kIdle, 0, stream_only,
       "the sender sent nothing for 250 ms and did not close\n"},
      {"stopped while receiving", sample.stream, ReceiveEnd::kStopped, 0, stream_only,
       "the simulator was stopped before the sender closed\n"},
      {"a reset connection", sample.stream, ReceiveEnd::kFailed, ECONNRESET, stream_only,
       "the connection failed: Connection reset by peer\n"},
  };
  const ReceiveLimits limits{4096, 250};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::string error;
    auto store = JobStore::Open(folder.path(), error);
    ASSERT_TRUE(store.has_value()) << error;
    const Received received{c.bytes, c.end, c.error_code};
    StoredJob stored;
    ASSERT_TRUE(StoreJob(*store, received, limits, stored, error)) << error;

    EXPECT_EQ(stored.folder, folder.path() / "job-0001");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"job-0001"}) << "no incoming folder is left";
    EXPECT_EQ(Names(stored.folder), c.files);
    EXPECT_EQ(ReadFileBytes(stored.folder / "job.pjl"), c.bytes);
    const std::string result = ReadText(stored.folder / "result.txt");
    EXPECT_TRUE(result.starts_with(c.result)) << result;
    EXPECT_EQ(stored.faults.empty(), c.result == "ok\n");
  }
}

TEST(StoreJob, WritesTheLinesAsTheParserGivesThem) {
  const auto sample = MakeSampleJob();
  // A line with a control byte and one with UTF-8 text, as a user's names may carry.
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL SET SUBJECT = \"a\x01" "b\"").Line("@PJL SET NAME = \"\xE6\x97\xA5\"").End();
  TempFolder folder;
  std::string error;
  auto store = JobStore::Open(folder.path(), error);
  ASSERT_TRUE(store.has_value()) << error;
  StoredJob stored;
  ASSERT_TRUE(StoreJob(*store, Received{builder.bytes(), ReceiveEnd::kPeerClosed, 0}, {1 << 20, 1000}, stored, error))
      << error;
  EXPECT_EQ(ReadText(stored.folder / "lines.txt"),
            "@PJL \n@PJL SET SUBJECT = \"a\\x01b\"\n@PJL SET NAME = \"\xE6\x97\xA5\"\n@PJL EOJ\n");
  EXPECT_EQ(ReadText(stored.folder / "result.txt"), "ok\n");
}

}  // namespace
}  // namespace devsim
