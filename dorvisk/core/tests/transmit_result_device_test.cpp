// The transmission-result poll against devsim: the request the device reads,
// the answers that end it, and the pause between polls, on a clock the test
// puts in force for the polling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "device_test_fixture.h"
#include "dorvisk/device_data.h"
#include "dorvisk/device_tags.h"
#include "dorvisk/xml_transmit_result.h"
#include "platform/kernel/clock.h"

namespace dorvisk::testing {
namespace {

// The system's clock, except that the test's own thread does not take its
// long pauses: they are kept, with the number of requests devsim had at
// each. Short waits (the connection's own polls) and other threads (its
// watchdog) keep the real clock.
class PauseRecorder final : public platform::Clock {
 public:
  // The constructing thread is taken as the test's own; the callback reads devsim's request count
  // at each recorded pause.
  PauseRecorder(platform::Clock& real, std::function<int()> requests)
      : real_(real), requests_(std::move(requests)), own_(std::this_thread::get_id()) {}
  std::chrono::nanoseconds Uptime() override { return real_.Uptime(); }
  std::chrono::system_clock::time_point Now() override { return real_.Now(); }
  void Sleep(std::chrono::milliseconds duration) override {
    // Other threads and waits under 100 ms sleep for real, while the test thread's long pauses
    // return at once, so a poll with pauses finishes without waiting.
    if (std::this_thread::get_id() != own_ || duration < std::chrono::milliseconds(100)) return real_.Sleep(duration);
    // The lock keeps a recorded pause and a concurrent read of the list apart.
    std::lock_guard hold(lock_);
    pauses_.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(duration).count(), requests_()});
  }
  // Returns a copy taken under the lock, so callers compare a stable snapshot.
  std::vector<std::pair<long long, int>> pauses() {
    std::lock_guard hold(lock_);
    return pauses_;
  }

 private:
  platform::Clock& real_;
  std::function<int()> requests_;
  std::thread::id own_;
  std::mutex lock_;
  std::vector<std::pair<long long, int>> pauses_;
};

class TransmitResultDevice : public DeviceTest {
 protected:
  TransmitResultRequest Request(const char* service) {
    TransmitResultRequest request;
    request.lpszServiceNo = service;
    request.lpszSendErip = "127.0.0.9";
    request.lpszSendFaxItem = std::string(FaxItemKeyword(0));
    request.wPort = port();
    request.strAddress = u"127.0.0.1";
    return request;
  }
};

TEST_F(TransmitResultDevice, PollsUntilSuccessWithAPauseBetweenAnswers) {
  ASSERT_NO_FATAL_FAILURE(StartDevice("[transmission]\nservice_no = 0042\nresults = WAIT, WAIT, SUCCESS\n"));
  // The callback runs on the polling thread at each pause, so each recorded count is the number of
  // requests made before that pause.
  PauseRecorder clock(platform::CurrentClock(), [this] { return Requests(); });
  // Installed on the test thread, which CommandFaxTransmitResult runs on, so its pauses are the
  // ones recorded.
  platform::ScopedClockForTesting in_force(clock);
  DeviceData data;
  TransmitResultRequest request = Request("0042");
  // With attempts 0, the poll still runs through WAIT, WAIT to SUCCESS.
  EXPECT_TRUE(data.CommandFaxTransmitResult(request, 0));

  ASSERT_EQ(Requests(), 3);
  // One pause after each answer that did not end the poll, never two polls at once.
  const std::vector<std::pair<long long, int>> expected = {{kTransmitPollPauseMs, 1}, {kTransmitPollPauseMs, 2}};
  EXPECT_EQ(clock.pauses(), expected);
  const std::string reading = Reading(1);
  EXPECT_NE(reading.find("path: /pcapp"), std::string::npos) << reading;
  EXPECT_NE(reading.find("command: GETTRANSMITRESULT"), std::string::npos) << reading;
  EXPECT_NE(reading.find("service: 0042, sender: 127.0.0.9, item: TX"), std::string::npos) << reading;
  // The raw request must not carry a login field.
  EXPECT_EQ(RequestText(1).find("USER_NAME"), std::string::npos) << "no login is sent";
}

TEST_F(TransmitResultDevice, ADeviceThatAlwaysWaitsIsAskedExactlyTheAttempts) {
  // Every answer is WAIT, so only the attempt count ends the poll.
  ASSERT_NO_FATAL_FAILURE(StartDevice("[transmission]\nservice_no = 7\nresults = WAIT\n"));
  PauseRecorder clock(platform::CurrentClock(), [this] { return Requests(); });
  platform::ScopedClockForTesting in_force(clock);
  DeviceData data;
  TransmitResultRequest request = Request("7");
  EXPECT_FALSE(data.CommandFaxTransmitResult(request, 3));
  EXPECT_EQ(Requests(), 3);
  // Three requests and two pauses: no pause follows the last attempt.
  EXPECT_EQ(clock.pauses().size(), 2u);
}

TEST_F(TransmitResultDevice, WithoutASenderAddressThisPcsIsSentAndKept) {
  ASSERT_NO_FATAL_FAILURE(StartDevice("[transmission]\nservice_no = 8\nresults = SUCCESS\n"));
  DeviceData data;
  TransmitResultRequest request = Request("8");
  // With no sender given, the call fills one in, and the test checks that exactly that value
  // reached the device.
  request.lpszSendErip.reset();
  EXPECT_TRUE(data.CommandFaxTransmitResult(request, 1));
  ASSERT_TRUE(request.lpszSendErip.has_value());
  EXPECT_FALSE(request.lpszSendErip->empty());
  EXPECT_NE(Reading(1).find("sender: " + *request.lpszSendErip + ","), std::string::npos) << Reading(1);
}

// Expected return of ReadTransmitResult and the state it leaves.
struct AnswerCase {
  const char* what;
  const char* body;
  BOOL ok;
  int state;
};
// Only the exact words SUCCESS and WAIT succeed, so SUCCESSFUL and blanks fail with the unknown
// state; in a list, the second RESPONSE's SUCCESS counts. With no RESPONSE element, the state
// keeps the -7 it held before.
constexpr AnswerCase kAnswers[] = {
    {"success", "<RESPONSE><RESULT>SUCCESS</RESULT></RESPONSE>", TRUE, kTransmitSuccess},
    {"wait", "<RESPONSE><RESULT>WAIT</RESULT></RESPONSE>", TRUE, kTransmitWait},
    {"refused", "<RESPONSE><RESULT>FAIL_AUTHENTICATE</RESULT></RESPONSE>", FALSE, kTransmitUnknown},
    {"unknown job", "<RESPONSE><RESULT>FAIL_NO_JOB</RESULT></RESPONSE>", FALSE, kTransmitUnknown},
    {"success word with more", "<RESPONSE><RESULT>SUCCESSFUL</RESULT></RESPONSE>", FALSE, kTransmitUnknown},
    {"blank word", "<RESPONSE><RESULT>   </RESULT></RESPONSE>", FALSE, kTransmitUnknown},
    {"second response says success",
     "<LIST><RESPONSE><RESULT>BUSY</RESULT></RESPONSE><RESPONSE><RESULT>SUCCESS</RESULT></RESPONSE></LIST>", TRUE,
     kTransmitSuccess},
    {"no response", "<ANSWER><RESULT>SUCCESS</RESULT></ANSWER>", FALSE, -7},
};

TEST_F(TransmitResultDevice, EachKindOfAnswer) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(""));
  for (const auto& c : kAnswers) {
    SCOPED_TRACE(c.what);
    // The /pcapp answer is rewritten before each case, and a fresh command goes through open,
    // build, send, read and close.
    WriteFixture(AnswerOverride("/pcapp", c.body));
    CXmlTransmitResult command;
    ASSERT_TRUE(command.IsLoaded());
    command.SetAddress(u"127.0.0.1");
    command.SetPort(port());
    ASSERT_TRUE(command.Open());
    TransmitResultRequest request = Request("1");
    command.BuildTransmitResultRequest(request);
    ASSERT_TRUE(command.SendCmd("/pcapp"));
    // The -7 preset shows when ReadTransmitResult leaves the state untouched.
    int state = -7;
    EXPECT_EQ(command.ReadTransmitResult(state), c.ok);
    EXPECT_EQ(state, c.state);
    command.CloseRequest();
  }
}

TEST_F(TransmitResultDevice, ASilentDeviceFailsEachPollOnItsTimeOut) {
  // The device never answers, so the single attempt fails on the connection's time-out after one
  // request.
  ASSERT_NO_FATAL_FAILURE(StartDevice("[cgi /pcapp]\nfault = silent\n"));
  DeviceData data;
  TransmitResultRequest request = Request("1");
  EXPECT_FALSE(data.CommandFaxTransmitResult(request, 1));
  EXPECT_EQ(Requests(), 1);
}

}  // namespace
}  // namespace dorvisk::testing
