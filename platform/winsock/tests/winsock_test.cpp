#include "platform/winsock/winsock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/base/last_error.h"

namespace {

WSADATA MarkedRecord() {
  WSADATA data;
  std::memset(&data, 0xA5, sizeof(data));
  return data;
}

TEST(WSAStartup, GrantsVersionsOneOneAndTwoTwoWithTheirRecords) {
  struct VersionCase {
    WORD requested;
    USHORT max_sockets;
    USHORT max_datagram;
  };
  constexpr VersionCase kVersions[] = {
      {MAKEWORD(1, 1), 32767, 65467},
      {MAKEWORD(2, 2), 0, 0},
  };
  for (const VersionCase& c : kVersions) {
    SCOPED_TRACE(c.requested);
    WSADATA data = MarkedRecord();
    ASSERT_EQ(WSAStartup(c.requested, &data), 0);
    EXPECT_EQ(data.wVersion, c.requested);
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_EQ(data.iMaxSockets, c.max_sockets);
    EXPECT_EQ(data.iMaxUdpDg, c.max_datagram);
    EXPECT_EQ(data.lpVendorInfo, nullptr);
    EXPECT_STREQ(data.szDescription, "WinSock 2.0");
    EXPECT_STREQ(data.szSystemStatus, "Running");
    // The texts are zero-filled to their ends, leaving no marker behind.
    EXPECT_EQ(data.szDescription[WSADESCRIPTION_LEN], '\0');
    EXPECT_EQ(data.szSystemStatus[WSASYS_STATUS_LEN], '\0');
    EXPECT_EQ(WSACleanup(), 0);
  }
}

TEST(WSAStartup, RefusesEveryOtherVersionWithoutStartingUp) {
  constexpr WORD kRefused[] = {0, MAKEWORD(1, 0), MAKEWORD(2, 0), MAKEWORD(2, 1),
                               MAKEWORD(1, 2), MAKEWORD(3, 0), MAKEWORD(2, 3)};
  for (WORD requested : kRefused) {
    SCOPED_TRACE(requested);
    WSADATA data = MarkedRecord();
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WSAStartup(requested, &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A refused start-up leaves nothing to clean up.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  }
}

TEST(WSAStartup, ANullRecordIsAFaultAndStartsNothing) {
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(WSACleanup, MatchesEachStartUpOnceAcrossThreads) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  // The count is the process's: another thread's clean-up ends one of them.
  int other_thread_result = 1;
  std::thread([&] { other_thread_result = WSACleanup(); }).join();
  EXPECT_EQ(other_thread_result, 0);
  EXPECT_EQ(WSACleanup(), 0);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSANOTINITIALISED));
}

TEST(WSAGetLastError, IsTheThreadsLastError) {
  SetLastError(10060);
  EXPECT_EQ(WSAGetLastError(), 10060);
  int other_thread_error = 0;
  std::thread([&] { other_thread_error = WSAGetLastError(); }).join();
  EXPECT_EQ(other_thread_error, 0);
}

}  // namespace
