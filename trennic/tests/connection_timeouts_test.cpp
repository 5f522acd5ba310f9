// A request that cannot finish: a listener that never accepts, a device that
// accepts and never answers, one that drips its answer, a caller that leaves
// the session idle, and a cancel from another thread. Every case ends by
// itself with its error; no test measures how long it took.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "net_fixture.h"
#include "support/loopback_peer.h"

namespace trennic::testing {
namespace {

using platform::inet::testing::FullListener;

// Short time-outs, so that the requests that must time out do so soon.
constexpr DWORD kShortMs = 300;

class ConnectionTimeoutTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartDevsim());
    SwitchLogOn();
  }

  size_t CountInLog(const std::string& text) const {
    const std::string log = LogText();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
};

TEST_F(ConnectionTimeoutTest, EveryRequestThatCannotFinishTimesOut) {
  FullListener never_accepts;
  struct Case {
    const char* what;
    std::uint16_t port;
    const char* url;
  };
  const Case cases[] = {
      {"a listener that never accepts", never_accepts.port(), "/cgi-bin/GetUserList.cgi"},
      {"a device that never answers", http_port(), "/quiet"},
      // Never idle for a whole time-out: the request's deadline ends it.
      {"a device that drips its answer", http_port(), "/slow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net_->SetTimeouts(kShortMs, 0, kShortMs, kShortMs);
    Command("GETUSERLIST");
    EXPECT_FALSE(net_->NetPostXml(c.port, c.url, document_));
    EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_TIMEOUT);
    EXPECT_TRUE(LogText().ends_with("CloseSession (error=12002)\r\n")) << LogText();
  }
}

TEST_F(ConnectionTimeoutTest, TheWatchdogClosesASessionLeftIdleLongerThanItsPhasesTimeOut) {
  // Without a progress dialog, and past the moment one would be due: the
  // watchdog goes on enforcing the time-outs either way.
  constexpr DWORD kProgressDelays[] = {0, 1};
  for (const DWORD delay : kProgressDelays) {
    SCOPED_TRACE(delay);
    std::filesystem::resize_file(LogPath(), 0);
    net_->SetTimeouts(kShortMs, 0, kShortMs, kShortMs);
    net_->SetProgress(delay, "Sending", "Talking to the device", "Cancel");
    Command("GETUSERLIST");
    ASSERT_TRUE(net_->OpenSession(http_port()));
    ASSERT_TRUE(net_->SendRequest(CQelNet::kMethodPost, "/charset", document_)) << net_->GetLastError();
    EXPECT_EQ(net_->GetStatus(), 200);
    // The answer waits unread: only the watchdog sees the session idle.
    ASSERT_TRUE(WaitForLog("SessionTimeout\r\n")) << LogText();
    EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_TIMEOUT);
    BYTE buffer[64];
    DWORD count = 99;
    EXPECT_FALSE(net_->ReadAnswer(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_TIMEOUT) << "the closed handle's own failure comes second";
    EXPECT_FALSE(net_->CancelSession()) << "a closed session is not cancelled again";
    EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_TIMEOUT);
    net_->CloseSession();
    EXPECT_EQ(CountInLog("SessionTimeout\r\n"), 1u);
    EXPECT_EQ(CountInLog("SessionCancelled\r\n"), 0u);
    EXPECT_TRUE(LogText().ends_with("CloseSession (error=12002)\r\n")) << LogText();
  }

  // The next request starts afresh, with a watchdog of its own.
  Command("GETMACHINESETTINGS");
  EXPECT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/GetMachineSettings.cgi", document_)) << net_->GetLastError();
  EXPECT_EQ(TextOf(kNetResult), "SUCCESS");
}

TEST_F(ConnectionTimeoutTest, ACancelFromAnotherThreadEndsTheRequest) {
  // Time-outs far longer than the test: only the cancel can end the wait.
  net_->SetTimeouts(600000, 0, 600000, 600000);
  EXPECT_FALSE(net_->CancelSession()) << "nothing to cancel yet";
  std::atomic<BOOL> cancelled{FALSE};
  std::thread canceller([&] {
    // devsim keeps the request before it falls silent: the request is out.
    if (devsim::testing::WaitForPath(Request(1), &device_.process())) cancelled = net_->CancelSession();
  });
  Command("GETUSERLIST");
  const BOOL posted = net_->NetPostXml(http_port(), "/quiet", document_);
  canceller.join();
  EXPECT_TRUE(cancelled.load());
  EXPECT_FALSE(posted);
  EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  EXPECT_EQ(CountInLog("SessionCancelled\r\n"), 1u);
  EXPECT_EQ(CountInLog("SessionTimeout\r\n"), 0u);
  EXPECT_TRUE(LogText().ends_with("CloseSession (error=12017)\r\n")) << LogText();
  EXPECT_FALSE(net_->CancelSession()) << "the session is gone";
}

TEST_F(ConnectionTimeoutTest, StepsOfAClosedSessionKeepTheReasonItWasClosed) {
  net_->SetTimeouts(600000, 0, 600000, 600000);
  ASSERT_TRUE(net_->OpenSession(http_port()));
  EXPECT_TRUE(net_->CancelSession());
  Command("GETUSERLIST");
  EXPECT_FALSE(net_->SendRequest(CQelNet::kMethodPost, "/cgi-bin/GetUserList.cgi", document_));
  EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  net_->CloseSession();
}

}  // namespace
}  // namespace trennic::testing
