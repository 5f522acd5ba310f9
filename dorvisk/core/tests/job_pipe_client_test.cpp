#include "dorvisk/job_pipe_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "job_pipe_recorder.h"
#include "platform/kernel/clock.h"
#include "temp_machine_root.h"

namespace dorvisk {
namespace {

TEST(JobPipeClient, TheNameFollowsTheServerAndTheLocalSwitch) {
  struct Case {
    const char16_t* server;
    WORD local_id;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"\\\\printhost", 0, u"\\\\printhost\\pipe\\norvanesvc"},
      {u"\\\\printhost", 1, u"\\\\.\\pipe\\norvanesvc"},
      {u"printhost", 0, u"\\\\.\\pipe\\norvanesvc"},
      {u"\\printhost", 0, u"\\\\.\\pipe\\norvanesvc"},
      {u"", 0, u"\\\\.\\pipe\\norvanesvc"},
  };
  for (const Case& c : cases) EXPECT_EQ(JobPipeName(c.server, c.local_id), c.name) << (&c - cases);
}

TEST(JobPipeClient, AMessageIsOkTheSizeAndTheBytes) {
  platform::testing::TempMachineRoot root;
  // Larger than one write piece, so it goes in several.
  std::vector<BYTE> block(9000);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>('A' + i % 26);
  testing::JobPipeRecorder server;
  ASSERT_TRUE(server.created());
  ASSERT_TRUE(SendJobPipeMessage("Test", u"", 0, block));
  EXPECT_EQ(server.Bytes(), "Ok\r\n9000\r\n" + std::string(block.begin(), block.end()));
}

TEST(JobPipeClient, TheJobTypeRecordIsTwoBytes) {
  platform::testing::TempMachineRoot root;
  testing::JobPipeRecorder server;
  const __TAG_JOBTYPE__ record{2, 1};
  ASSERT_TRUE(SendJobPipeMessage("Test", u"", 0, std::span(reinterpret_cast<const BYTE*>(&record), sizeof record)));
  EXPECT_EQ(server.Bytes(), std::string("Ok\r\n2\r\n\x02\x01", 9));
}

TEST(JobPipeClient, ACancelIsSixBytes) {
  platform::testing::TempMachineRoot root;
  testing::JobPipeRecorder server;
  ASSERT_TRUE(SendJobPipeCancel("Test", u"", 0));
  EXPECT_EQ(server.Bytes(), "Cancel");
}

TEST(JobPipeClient, NoPipeMeansNothingIsSent) {
  platform::testing::TempMachineRoot root;
  // The looks for a pipe that is not made yet pass on a clock of the test's.
  platform::FakeClock clock;
  platform::ScopedClockForTesting in_force(clock);
  const auto started = clock.Uptime();
  EXPECT_EQ(CreateJobPipe("Test", u"", 0), INVALID_HANDLE_VALUE);
  EXPECT_GE(clock.Uptime() - started, std::chrono::milliseconds(kJobPipeAppearMs));
  EXPECT_FALSE(SendJobPipeCancel("Test", u"", 0));
  const BYTE byte = 0;
  EXPECT_FALSE(SendJobPipeMessage("Test", u"", 0, std::span(&byte, 1)));
}

// The driver's spooler side may make the pipe after the program started: a
// cancel answered at once still reaches a pipe made a moment later.
TEST(JobPipeClient, APipeMadeAfterTheProgramStartedIsFound) {
  platform::testing::TempMachineRoot root;
  std::optional<testing::JobPipeRecorder> server;
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.emplace();
  });
  const BOOL sent = SendJobPipeCancel("Test", u"", 0);
  late.join();
  ASSERT_TRUE(sent);
  EXPECT_EQ(server->Bytes(), "Cancel");
}

}  // namespace
}  // namespace dorvisk
