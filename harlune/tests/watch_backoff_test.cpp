#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "watch_backoff.h"

namespace harlune {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

struct Attempt {
  std::u16string suffix;
  long long at_ms;  // fake uptime since the first attempt
};

// Every attempt fails; the attempts and when they came.
std::vector<Attempt> FailingAttempts(platform::FakeClock& clock, WatchConnectState& state) {
  const auto start = clock.Uptime();
  std::vector<Attempt> attempts;
  HANDLE pipe = ConnectWithBackoff(state, u"10.0.0.5", u"FAXHOST", [&](const char16_t* suffix) {
    attempts.push_back({suffix, duration_cast<milliseconds>(clock.Uptime() - start).count()});
    return INVALID_HANDLE_VALUE;
  });
  EXPECT_EQ(pipe, INVALID_HANDLE_VALUE);
  return attempts;
}

TEST(WatchBackoff, PausesFollowTheTableUntilTheTotalPassesThirtyMinutes) {
  platform::FakeClock clock;
  platform::ScopedClockForTesting scoped(clock);
  WatchConnectState state;
  const std::vector<Attempt> attempts = FailingAttempts(clock, state);

  // 100 ms to 10 s, 250 ms to 60 s, 500 ms to 5 min, 1 s to 10 min, 2 s to
  // 30 min, and the pause that takes the total past 30 min ends the thread.
  EXPECT_EQ(attempts.size(), 100u + 200u + 480u + 300u + 600u + 1u);
  EXPECT_EQ(state.total_ms, 1802000u);
  struct Row {
    long long total_ms;
    long long pause_ms;
  };
  constexpr Row kRows[] = {{0, 100},        {9900, 100},      {10000, 250},     {59750, 250},
                           {60000, 500},    {299500, 500},    {300000, 1000},   {599000, 1000},
                           {600000, 2000},  {1798000, 2000},  {1800000, 2000}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.total_ms);
    auto at = std::find_if(attempts.begin(), attempts.end(), [&](const Attempt& a) { return a.at_ms == row.total_ms; });
    ASSERT_NE(at, attempts.end());
    const long long next = at + 1 != attempts.end() ? (at + 1)->at_ms : state.total_ms;
    EXPECT_EQ(next - at->at_ms, row.pause_ms);
  }
}

TEST(WatchBackoff, SuffixesAlternateAndTheOneThatWorkedStays) {
  platform::FakeClock clock;
  platform::ScopedClockForTesting scoped(clock);
  WatchConnectState state;
  std::vector<std::u16string> suffixes;
  int calls = 0;
  HANDLE fake = reinterpret_cast<HANDLE>(0x1234);
  auto connect = [&](const char16_t* suffix) {
    suffixes.push_back(suffix);
    return ++calls == 4 ? fake : INVALID_HANDLE_VALUE;
  };
  EXPECT_EQ(ConnectWithBackoff(state, u"10.0.0.5", u"FAXHOST", connect), fake);
  EXPECT_EQ(suffixes, (std::vector<std::u16string>{u"10.0.0.5", u"FAXHOST", u"10.0.0.5", u"FAXHOST"}));
  EXPECT_EQ(state.total_ms, 300u);
  // A later connect starts with the name that worked; the total goes on.
  suffixes.clear();
  calls = 3;
  EXPECT_EQ(ConnectWithBackoff(state, u"10.0.0.5", u"FAXHOST", connect), fake);
  EXPECT_EQ(suffixes, (std::vector<std::u16string>{u"FAXHOST"}));
  EXPECT_EQ(state.total_ms, 300u);
}

}  // namespace
}  // namespace harlune
