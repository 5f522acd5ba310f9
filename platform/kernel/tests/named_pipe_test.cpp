#include "platform/kernel/named_pipe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/kernel/file_io.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

constexpr char16_t kServerName[] = u"\\\\.\\pipe\\TestPipe";

HANDLE CreateServer(DWORD max_instances = 10, LPCWSTR name = kServerName) {
  return CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, 0, max_instances, 0, 0, 100, nullptr);
}

HANDLE OpenClient(LPCWSTR name = kServerName) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE handle, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(handle, data, size, &written, nullptr) && written == size;
}

std::string ReadSome(HANDLE handle, DWORD limit) {
  std::string buffer(limit, '\0');
  DWORD read = 0;
  if (!ReadFile(handle, buffer.data(), limit, &read, nullptr)) return "<failed>";
  buffer.resize(read);
  return buffer;
}

// ---- Child roles: the other process of a test ----

// Opens the pipe, writes the first half of "HALF-MESSAGE", tells the parent
// and dies without closing anything.
int DieMidMessage(const std::vector<std::string>&) {
  HANDLE client = OpenClient();
  if (client == INVALID_HANDLE_VALUE) return 2;
  if (!WriteAll(client, "HALF-", 5)) return 3;
  testing::SendToParent('w');
  ::_exit(0);
}

// Opens the pipe, writes a line and reads the answer back.
int EchoClient(const std::vector<std::string>&) {
  HANDLE client = OpenClient();
  if (client == INVALID_HANDLE_VALUE) return 2;
  if (!WriteAll(client, "ping\r\n", 6)) return 3;
  if (ReadSome(client, 16) != "pong") return 4;
  CloseHandle(client);
  return 0;
}

// Creates a server instance, tells the parent and waits to be killed.
int ServeUntilKilled(const std::vector<std::string>&) {
  if (CreateServer() == INVALID_HANDLE_VALUE) return 2;
  testing::SendToParent('s');
  testing::ReceiveFromParent();
  return 0;
}

constexpr testing::ChildRole kChildRoles[] = {
    {"die-mid-message", DieMidMessage},
    {"echo-client", EchoClient},
    {"serve-until-killed", ServeUntilKilled},
};
[[maybe_unused]] const bool kRolesHooked = testing::RunChildRoleIfAsked(kChildRoles);

class NamedPipe : public ::testing::Test {
 protected:
  testing::TempMachineRoot root_;
};

TEST_F(NamedPipe, ClientAndServerExchangeBothWays) {
  HANDLE server = CreateServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::thread client_side([] {
    ASSERT_TRUE(WaitNamedPipeW(kServerName, NMPWAIT_WAIT_FOREVER));
    HANDLE client = OpenClient();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteAll(client, "hello", 5));
    EXPECT_EQ(ReadSome(client, 64), "world");
    CloseHandle(client);
  });
  // The client thread may come first; the connection is the same.
  EXPECT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(ReadSome(server, 5), "hello");
  EXPECT_TRUE(WriteAll(server, "world", 5));
  client_side.join();
  // The client closed: the server's next read sees the pipe broken.
  DWORD read = 0;
  char byte;
  EXPECT_FALSE(ReadFile(server, &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  EXPECT_TRUE(CloseHandle(server));
}

TEST_F(NamedPipe, ClientBeforeConnectNamedPipeIsAccepted) {
  HANDLE server = CreateServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  HANDLE client = OpenClient();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ConnectNamedPipe(server, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PIPE_CONNECTED);
  EXPECT_TRUE(WriteAll(client, "x", 1));
  EXPECT_EQ(ReadSome(server, 4), "x");
  ULONG pid = 0;
  EXPECT_TRUE(GetNamedPipeClientProcessId(server, &pid));
  EXPECT_EQ(pid, static_cast<ULONG>(::getpid()));
  EXPECT_TRUE(GetNamedPipeServerProcessId(client, &pid));
  EXPECT_EQ(pid, static_cast<ULONG>(::getpid()));
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(NamedPipe, TenInstancesServeTenClientsAndNoMore) {
  std::vector<HANDLE> servers;
  for (int i = 0; i < 10; ++i) {
    servers.push_back(CreateServer());
    ASSERT_NE(servers.back(), INVALID_HANDLE_VALUE) << i;
  }
  EXPECT_EQ(CreateServer(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);

  std::vector<HANDLE> clients;
  for (int i = 0; i < 10; ++i) {
    clients.push_back(OpenClient());
    ASSERT_NE(clients.back(), INVALID_HANDLE_VALUE) << i;
    const char tag = static_cast<char>('0' + i);
    EXPECT_TRUE(WriteAll(clients.back(), &tag, 1));
  }
  EXPECT_EQ(OpenClient(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);

  // Each instance holds exactly one of the clients.
  std::string tags;
  for (HANDLE server : servers) {
    ConnectNamedPipe(server, nullptr);
    tags += ReadSome(server, 4);
  }
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, "0123456789");

  // A disconnected instance takes the next client.
  EXPECT_TRUE(DisconnectNamedPipe(servers[3]));
  HANDLE next = OpenClient();
  ASSERT_NE(next, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteAll(next, "n", 1));
  EXPECT_TRUE(ConnectNamedPipe(servers[3], nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(ReadSome(servers[3], 4), "n");
  // The dropped client sees the pipe broken.
  DWORD read = 0;
  char byte;
  EXPECT_FALSE(ReadFile(clients[3], &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);

  CloseHandle(next);
  for (HANDLE handle : clients) CloseHandle(handle);
  for (HANDLE handle : servers) CloseHandle(handle);
}

TEST_F(NamedPipe, WaitWhileAllInstancesAreBusyRunsToItsDeadline) {
  HANDLE server = CreateServer(1);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  HANDLE client = OpenClient();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  ConnectNamedPipe(server, nullptr);

  EXPECT_FALSE(WaitNamedPipeW(kServerName, 50));
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
  EXPECT_FALSE(WaitNamedPipeW(kServerName, NMPWAIT_USE_DEFAULT_WAIT));
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);

  // A wait without a limit ends when the instance is free again.
  std::thread freeing([&] { DisconnectNamedPipe(server); });
  EXPECT_TRUE(WaitNamedPipeW(kServerName, NMPWAIT_WAIT_FOREVER));
  freeing.join();
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(NamedPipe, WaitEndsWhenThePipeGoes) {
  EXPECT_FALSE(WaitNamedPipeW(kServerName, NMPWAIT_WAIT_FOREVER));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE server = CreateServer(1);
  HANDLE client = OpenClient();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  ConnectNamedPipe(server, nullptr);
  std::thread closing([&] { CloseHandle(server); });
  // Busy, then gone: the wait without a limit does not outlive the server.
  BOOL waited = WaitNamedPipeW(kServerName, NMPWAIT_WAIT_FOREVER);
  closing.join();
  if (!waited) {
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
  EXPECT_FALSE(WaitNamedPipeW(kServerName, NMPWAIT_WAIT_FOREVER));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenClient(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  CloseHandle(client);
}

TEST_F(NamedPipe, BytesArriveAsAStreamNotAsWrites) {
  HANDLE server = CreateServer();
  HANDLE client = OpenClient();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  ConnectNamedPipe(server, nullptr);
  std::vector<char> block(10000);
  std::iota(block.begin(), block.end(), 0);
  // Written in three writes of 1000, 5000 and 4000 bytes, read in reads of at
  // most 4096: the reads see 4096, 4096 and 1808 bytes.
  EXPECT_TRUE(WriteAll(client, block.data(), 1000));
  EXPECT_TRUE(WriteAll(client, block.data() + 1000, 5000));
  EXPECT_TRUE(WriteAll(client, block.data() + 6000, 4000));
  std::string received;
  std::vector<std::size_t> sizes;
  while (received.size() < block.size()) {
    std::string part = ReadSome(server, 4096);
    ASSERT_NE(part, "<failed>");
    sizes.push_back(part.size());
    received += part;
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 4096, 1808}));
  EXPECT_EQ(received, std::string(block.begin(), block.end()));
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(NamedPipe, NamesOfThisAndOtherComputers) {
  root_.WriteMachineIni("ComputerName=FAXHOST\n");
  HANDLE server = CreateServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  struct Case {
    const char16_t* name;
    DWORD error;  // 0: opens
  };
  constexpr Case kCases[] = {
      {u"\\\\.\\pipe\\TestPipe", 0},
      {u"\\\\faxhost\\pipe\\testpipe", 0},
      {u"\\\\FAXHOST\\PIPE\\TESTPIPE", 0},
      {u"\\\\OTHERHOST\\pipe\\TestPipe", ERROR_BAD_NETPATH},
      {u"\\\\10.0.0.9\\pipe\\TestPipe", ERROR_BAD_NETPATH},
      {u"\\\\.\\pipe\\NoSuchPipe", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    HANDLE client = OpenClient(c.name);
    if (c.error == 0) {
      ASSERT_NE(client, INVALID_HANDLE_VALUE);
      ConnectNamedPipe(server, nullptr);
      DisconnectNamedPipe(server);
      CloseHandle(client);
    } else {
      EXPECT_EQ(client, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // A server names only this computer's pipes by ".".
  EXPECT_EQ(CreateNamedPipeW(u"\\\\FAXHOST\\pipe\\X", PIPE_ACCESS_DUPLEX, 0, 1, 0, 0, 100, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  CloseHandle(server);
}

TEST_F(NamedPipe, ClosingTheServerEndsAPendingConnect) {
  HANDLE server = CreateServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  BOOL connected = TRUE;
  DWORD error = 0;
  std::thread waiting([&] {
    connected = ConnectNamedPipe(server, nullptr);
    error = GetLastError();
  });
  // The server pipe is closed while the connect may or may not have begun;
  // either way the connect ends and reports no client.
  CloseHandle(server);
  waiting.join();
  EXPECT_FALSE(connected);
  EXPECT_TRUE(error == ERROR_BROKEN_PIPE || error == ERROR_INVALID_HANDLE) << error;
}

TEST_F(NamedPipe, ServerAccountIsKnownToTheClient) {
  HANDLE user_server = CreateServer();
  HANDLE user_client = OpenClient();
  EXPECT_FALSE(IsNamedPipeServerLocalSystem(user_client));
  CloseHandle(user_client);
  CloseHandle(user_server);

  ThreadAccount previous = SetThreadAccount(ThreadAccount::kLocalSystem);
  HANDLE system_server = CreateServer();
  SetThreadAccount(previous);
  HANDLE system_client = OpenClient();
  ASSERT_NE(system_client, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(IsNamedPipeServerLocalSystem(system_client));
  EXPECT_FALSE(IsNamedPipeServerLocalSystem(system_server));  // a server end is no client end
  CloseHandle(system_client);
  CloseHandle(system_server);
}

TEST_F(NamedPipe, PeerThatDiesMidMessageBreaksThePipe) {
  HANDLE server = CreateServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  testing::TestChild child("die-mid-message", {});
  ASSERT_TRUE(child.started());
  EXPECT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(child.Receive(), 'w');
  EXPECT_EQ(child.Wait(), 0);
  // What was written before the end is read; then the pipe is broken.
  EXPECT_EQ(ReadSome(server, 64), "HALF-");
  DWORD read = 0;
  char byte;
  EXPECT_FALSE(ReadFile(server, &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  CloseHandle(server);
}

TEST_F(NamedPipe, TwoProcessesExchangeAndAClosedPipeIsGone) {
  HANDLE server = CreateServer();
  testing::TestChild child("echo-client", {});
  ASSERT_TRUE(child.started());
  EXPECT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(ReadSome(server, 6), "ping\r\n");
  EXPECT_TRUE(WriteAll(server, "pong", 4));
  EXPECT_EQ(child.Wait(), 0);
  CloseHandle(server);
  EXPECT_EQ(OpenClient(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedPipe, InstanceOfAKilledProcessIsNoInstance) {
  testing::TestChild child("serve-until-killed", {});
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.Receive(), 's');
  HANDLE client = OpenClient();
  EXPECT_NE(client, INVALID_HANDLE_VALUE);
  CloseHandle(client);
  // Its files stay behind the killed process; a client finds no pipe rather
  // than a busy one, and a new server starts afresh.
  child.Kill();
  EXPECT_EQ(OpenClient(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE server = CreateServer(1);
  EXPECT_NE(server, INVALID_HANDLE_VALUE);
  CloseHandle(server);
}

}  // namespace
}  // namespace platform
