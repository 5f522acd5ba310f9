// The connection's rules apart from any peer: the Date header and the date
// key of one instant, the chunk sizes, the reading of Content-Length, the
// time-out of each phase and the limits of a request.
#include <gtest/gtest.h>

#include <string>

#include "platform/inet/wininet_constants.h"
#include "qel_net.h"
#include "request_date.h"
#include "request_limits.h"
#include "transfer_sizes.h"

namespace trennic {
namespace {

struct DateCase {
  SYSTEMTIME utc;
  const char* header;
  const char* key;
};
// The expected texts come from strftime of the same instants.
constexpr DateCase kDateCases[] = {
    {{2026, 10, 1, 5, 15, 9, 30, 0}, "Mon, 05 Oct 2026 15:09:30 GMT", "30151020260509"},
    {{2027, 1, 5, 1, 0, 0, 0, 999}, "Fri, 01 Jan 2027 00:00:00 GMT", "00000120270100"},
    {{2024, 2, 4, 29, 23, 59, 59, 0}, "Thu, 29 Feb 2024 23:59:59 GMT", "59230220242959"},
    {{2026, 12, 4, 31, 9, 5, 7, 0}, "Thu, 31 Dec 2026 09:05:07 GMT", "07091220263105"},
};

TEST(RequestDateTest, HeaderAndKeyNameTheSameSecond) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(c.header);
    const RequestDate date = RequestDateOf(c.utc);
    EXPECT_EQ(date.header, c.header);
    EXPECT_EQ(date.key, c.key);
  }
}

TEST(TransferSizesTest, ChunksAreTheLengthUpTo512KiBAnd64KiBWhenUnknown) {
  struct Case {
    ULONGLONG length;
    DWORD chunk;
  };
  constexpr Case kCases[] = {{0, 65536},       {1, 1},           {65536, 65536},    {524287, 524287},
                             {524288, 524288}, {524289, 524288}, {1ull << 40, 524288}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(ChunkSizeFor(c.length), c.chunk);
  }
}

TEST(TransferSizesTest, ContentLengthIsASignAndDigitsAndNothingElse) {
  struct Case {
    const char* value;
    int length;  // -1: not a length
  };
  constexpr Case kCases[] = {
      {"0", 0},           {"1234", 1234}, {"+17", 17},        {"-0", 0},          {"007", 7},
      {"2147483647", 2147483647},         {"2147483648", -1}, {"99999999999999999999", -1},
      {"-5", -1},         {"", -1},       {"+", -1},          {"12 ", -1},        {" 12", -1},
      {"1e3", -1},        {"0x10", -1},   {"--1", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    const auto length = ParseContentLength(c.value);
    EXPECT_EQ(length.value_or(-1), c.length);
  }
}

TEST(RequestLimitsTest, EachPhaseHasItsTimeOut) {
  const NetTimeouts timeouts{1000, 2, 3000, 4000};
  struct Case {
    DWORD status;
    ULONGLONG timeout;
  };
  constexpr Case kCases[] = {
      {0, 4000},  // before any notification: the wait for the answer's time-out
      {INTERNET_STATUS_RESOLVING_NAME, 4000},
      {INTERNET_STATUS_CONNECTING_TO_SERVER, 3000},  // every attempt the layer may make
      {INTERNET_STATUS_CONNECTED_TO_SERVER, 4000},
      {INTERNET_STATUS_SENDING_REQUEST, 3000},
      {INTERNET_STATUS_REQUEST_SENT, 4000},
      {INTERNET_STATUS_RECEIVING_RESPONSE, 4000},
      {INTERNET_STATUS_RESPONSE_RECEIVED, 4000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(TimeoutForStatus(static_cast<int>(c.status), timeouts), c.timeout);
  }
  EXPECT_EQ(TimeoutForStatus(static_cast<int>(INTERNET_STATUS_CONNECTING_TO_SERVER),
                             {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1}),
            0x100000000ull * 0xFFFFFFFFull)
      << "no overflow";
}

TEST(RequestLimitsTest, TheDeadlineCoversEveryPhaseAndTheBytesAtASlowPace) {
  const NetTimeouts timeouts{1000, 1, 3000, 4000};
  const RequestLimits post = LimitsFor(CQelNet::kMethodPost, 2 * 1024 * 1024, timeouts);
  EXPECT_EQ(post.max_answer_bytes, kMaxXmlAnswerBytes);
  // 2 x 1000 + 3000 + 4000, and 2 MiB of body plus 8 MiB of answer at 1 MiB/s.
  EXPECT_EQ(post.deadline_ms, 9000u + 10000u);
  const RequestLimits get = LimitsFor(CQelNet::kMethodGet, 0, timeouts);
  EXPECT_EQ(get.max_answer_bytes, kMaxFileAnswerBytes);
  EXPECT_GT(get.max_answer_bytes, post.max_answer_bytes);
  EXPECT_EQ(get.deadline_ms, 9000u + 128000u);
  const RequestLimits longest = LimitsFor(CQelNet::kMethodPost, 0xFFFFFFFFu, {0xFFFFFFFFu, 9, 0xFFFFFFFFu, 1});
  EXPECT_EQ(longest.deadline_ms, 0xFFFFFFFEu) << "never the layer's 'no limit'";
}

}  // namespace
}  // namespace trennic
