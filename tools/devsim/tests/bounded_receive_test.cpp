// ReceiveUntilClosed over a socket pair: the whole stream when the peer
// closes, and each limit that ends a receive early.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bounded_receive.h"

namespace devsim {
namespace {

std::vector<std::uint8_t> Numbered(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// A socket pair whose one end a thread writes (in pieces of `piece` bytes,
// so the receiver sees many reads) and, if asked, shuts for writing.
class Sender {
 public:
  Sender(std::vector<std::uint8_t> bytes, std::size_t piece, bool close_after) {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0);
    writer_ = std::thread([this, bytes = std::move(bytes), piece, close_after] {
      for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::send(ends_[1], bytes.data() + done, std::min(piece, bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) break;  // the receiver gave up (too large)
        done += static_cast<std::size_t>(n);
      }
      if (close_after) ::shutdown(ends_[1], SHUT_WR);
    });
  }
  ~Sender() {
    // The receiver's end goes first, so a writer blocked on a full buffer ends.
    ::close(ends_[0]);
    writer_.join();
    ::close(ends_[1]);
  }
  int receiver() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
  std::thread writer_;
};

TEST(ReceiveUntilClosed, EndsAsTheStreamAndTheLimitsSay) {
  struct Case {
    const char* name;
    std::size_t sent;
    std::size_t piece;
    bool close_after;
    std::size_t max_bytes;
    ReceiveEnd end;
    std::size_t kept;
  };
  // The idle cases leave the connection open; 50 ms of silence ends them.
  const Case cases[] = {
      {"closed without a byte", 0, 1, true, 100, ReceiveEnd::kPeerClosed, 0},
      {"small stream, many pieces", 1000, 7, true, 5000, ReceiveEnd::kPeerClosed, 1000},
      {"stream of many read chunks", 300'000, 8192, true, 1 << 20, ReceiveEnd::kPeerClosed, 300'000},
      {"closed exactly at the limit", 5000, 1000, true, 5000, ReceiveEnd::kPeerClosed, 5000},
      {"one byte over the limit", 5001, 1000, true, 5000, ReceiveEnd::kTooLarge, 5000},
      {"far over the limit", 400'000, 65536, true, 70'000, ReceiveEnd::kTooLarge, 70'000},
      {"a limit of one byte", 1, 1, true, 1, ReceiveEnd::kPeerClosed, 1},
      {"silent, never closed", 0, 1, false, 100, ReceiveEnd::kIdle, 0},
      {"some bytes, then silent", 10, 3, false, 100, ReceiveEnd::kIdle, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = Numbered(c.sent);
    Sender sender(bytes, c.piece, c.close_after);
    const Received received = ReceiveUntilClosed(sender.receiver(), {c.max_bytes, 50}, -1);
    EXPECT_EQ(received.end, c.end);
    EXPECT_EQ(received.bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + c.kept));
  }
}

TEST(ReceiveUntilClosed, TakesTheBytesThatArrivedBeforeAStop) {
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::write(stop[1], "x", 1), 1);
  const auto bytes = Numbered(10);
  {
    Sender sender(bytes, 10, false);
    // The bytes are in the pair before the receive starts; the stop is too.
    std::uint8_t peek[10];
    ASSERT_EQ(::recv(sender.receiver(), peek, sizeof peek, MSG_PEEK | MSG_WAITALL), 10);
    const Received received = ReceiveUntilClosed(sender.receiver(), {100, 60'000}, stop[0]);
    EXPECT_EQ(received.end, ReceiveEnd::kStopped);
    EXPECT_EQ(received.bytes, bytes);
  }
  ::close(stop[0]);
  ::close(stop[1]);
}

// A sender that sends a byte now and then and never closes restarts the
// idle time-out with every byte; only the job's own time-out ends it.
TEST(ReceiveUntilClosed, EndsATricklingSenderAtTheJobTimeOut) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  std::thread trickle([sender = ends[1]] {
    // Until the receiver's end is gone.
    while (::send(sender, "x", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  const ReceiveLimits limits{1 << 20, 60'000, 200};
  const Received received = ReceiveUntilClosed(ends[0], limits, -1);
  ::close(ends[0]);
  trickle.join();
  ::close(ends[1]);
  EXPECT_EQ(received.end, ReceiveEnd::kTooLong);
  EXPECT_FALSE(received.bytes.empty());
  EXPECT_EQ(DescribeReceiveEnd(received, limits), "the sender had not sent the whole job after 200 ms");
}

TEST(ReceiveUntilClosed, AJobWhoseTimeIsUpReadsNoMore) {
  const auto bytes = Numbered(10);
  Sender sender(bytes, 10, true);
  const Received received =
      ReceiveUntilClosed(sender.receiver(), {100, 60'000, 1}, -1, std::chrono::steady_clock::time_point{});
  EXPECT_EQ(received.end, ReceiveEnd::kTooLong);
  EXPECT_TRUE(received.bytes.empty());
}

}  // namespace
}  // namespace devsim
