#include "named_pipe_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errno_map.h"
#include "named_pipe_folder.h"
#include "platform/base/last_error.h"
#include "platform/kernel/account.h"
#include "platform/kernel/named_pipe.h"

namespace platform::internal {

namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// The peer closed or reset the connection.
bool IsPeerGone(int err) { return err == EPIPE || err == ECONNRESET || err == ENOTCONN; }

bool BindAddress(sockaddr_un& address, const std::string& path) {
  if (path.size() >= sizeof address.sun_path) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

bool PeerIsTrusted(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid() || credentials.uid == 0;
}

// ---- Both ends ----

BOOL PipeEnd::Read(std::span<std::byte> buffer, DWORD& done) {
  done = 0;
  if (!can_read_) return Fail(ERROR_ACCESS_DENIED);
  SharedFd connection = Connection();
  if (!connection) return FALSE;
  if (buffer.empty()) return TRUE;
  for (;;) {
    ssize_t n = ::recv(connection->get(), buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && IsPeerGone(errno))) return Fail(ERROR_BROKEN_PIPE);
    if (n < 0) return SetLastErrorFromErrno();
    done = static_cast<DWORD>(n);
    return TRUE;
  }
}

BOOL PipeEnd::Write(std::span<const std::byte> data, DWORD& done) {
  done = 0;
  if (!can_write_) return Fail(ERROR_ACCESS_DENIED);
  SharedFd connection = Connection();
  if (!connection) return FALSE;
  while (done < data.size()) {
    ssize_t n = ::send(connection->get(), data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && IsPeerGone(errno)) return Fail(ERROR_NO_DATA);
    if (n < 0) return SetLastErrorFromErrno();
    done += static_cast<DWORD>(n);
  }
  return TRUE;
}

BOOL PipeEnd::Flush() {
  // Bytes in the socket stay readable by the peer after this end closes, so
  // there is nothing to wait for; an end without a peer fails as on Windows.
  return Connection() ? TRUE : FALSE;
}

bool PipeEnd::PeerProcessId(pid_t& pid) {
  SharedFd connection = Connection();
  if (!connection) return false;
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(connection->get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    SetLastError(ERROR_PIPE_NOT_CONNECTED);
    return false;
  }
  pid = credentials.pid;
  return true;
}

// ---- Server instance ----

std::shared_ptr<PipeServerEnd> PipeServerEnd::Create(UniqueFd folder, int number, DWORD open_mode) {
  std::shared_ptr<PipeServerEnd> end(new PipeServerEnd());
  end->number_ = number;
  end->system_ = IsLocalSystemAccount();
  end->can_read_ = (open_mode & PIPE_ACCESS_INBOUND) != 0;
  end->can_write_ = (open_mode & PIPE_ACCESS_OUTBOUND) != 0;
  end->folder_ = std::move(folder);
  end->wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  end->instance_lock_ = UniqueFd(::openat(end->folder_.get(), InstanceLockName(number).c_str(),
                                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!end->wake_ || !end->instance_lock_ || ::flock(end->instance_lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  if (!end->StartListening()) {
    DWORD error = GetLastError();
    ::unlinkat(end->folder_.get(), InstanceLockName(number).c_str(), 0);
    SetLastError(error);
    return nullptr;
  }
  return end;
}

PipeServerEnd::~PipeServerEnd() { Close(); }

bool PipeServerEnd::StartListening() {
  const std::string socket_name = InstanceSocketName(number_, system_);
  ::unlinkat(folder_.get(), socket_name.c_str(), 0);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_un address;
  if (!fd || !BindAddress(address, SocketAddressPath(folder_.get(), socket_name))) return SetLastErrorFromErrno();
  // Backlog 0 lets exactly one client wait in the queue: the instance's one
  // client. Another finds the queue full (EAGAIN) and sees the pipe busy.
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd.get(), 0) != 0) {
    int err = errno;
    ::unlinkat(folder_.get(), socket_name.c_str(), 0);
    return SetLastErrorFromErrno(err);
  }
  listen_ = std::move(fd);
  return true;
}

bool PipeServerEnd::AdoptWaitingClient() {
  if (connection_ || !listen_) return connection_ != nullptr;
  PipeFolderLock folder_lock(folder_.get());
  for (;;) {
    UniqueFd client(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) return false;
    if (!PeerIsTrusted(client.get())) continue;
    // Busy from here: clients take the folder lock to connect, so none can
    // slip into the queue between this accept and the socket's removal.
    listen_.Reset();
    ::unlinkat(folder_.get(), InstanceSocketName(number_, system_).c_str(), 0);
    connection_ = std::make_shared<UniqueFd>(std::move(client));
    return true;
  }
}

BOOL PipeServerEnd::Connect() {
  for (;;) {
    int listen_fd;
    {
      std::lock_guard guard(lock_);
      if (closed_) return Fail(ERROR_BROKEN_PIPE);
      if (connection_) return Fail(ERROR_PIPE_CONNECTED);
      if (AdoptWaitingClient()) return Fail(ERROR_PIPE_CONNECTED);
      listen_fd = listen_.get();
    }
    if (listen_fd < 0) return Fail(ERROR_BROKEN_PIPE);
    pollfd ready[2] = {{listen_fd, POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    while (::poll(ready, 2, -1) < 0) {
      if (errno != EINTR) return SetLastErrorFromErrno();
    }
    std::lock_guard guard(lock_);
    if (closed_ || (ready[1].revents & POLLIN)) return Fail(ERROR_BROKEN_PIPE);
    if (AdoptWaitingClient()) return TRUE;
  }
}

BOOL PipeServerEnd::Disconnect() {
  std::lock_guard guard(lock_);
  if (closed_) return Fail(ERROR_INVALID_HANDLE);
  if (!connection_) return TRUE;
  ::shutdown(connection_->get(), SHUT_RDWR);
  connection_.reset();
  PipeFolderLock folder_lock(folder_.get());
  return StartListening() ? TRUE : FALSE;
}

SharedFd PipeServerEnd::Connection() {
  std::lock_guard guard(lock_);
  if (!connection_ && !closed_) AdoptWaitingClient();
  if (!connection_) SetLastError(closed_ ? ERROR_INVALID_HANDLE : ERROR_PIPE_LISTENING);
  return connection_;
}

BOOL PipeServerEnd::Close() {
  std::lock_guard guard(lock_);
  if (closed_) return TRUE;
  closed_ = true;
  if (wake_) {
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
  }
  if (connection_) ::shutdown(connection_->get(), SHUT_RDWR);
  connection_.reset();
  if (folder_) {
    PipeFolderLock folder_lock(folder_.get());
    if (listen_) ::unlinkat(folder_.get(), InstanceSocketName(number_, system_).c_str(), 0);
    listen_.Reset();
    ::unlinkat(folder_.get(), InstanceLockName(number_).c_str(), 0);
    instance_lock_.Reset();
  }
  return TRUE;
}

// ---- Client end ----

PipeClientEnd::PipeClientEnd(UniqueFd connection, DWORD access, bool server_system)
    : connection_(std::make_shared<UniqueFd>(std::move(connection))), server_system_(server_system) {
  can_read_ = (access & GENERIC_READ) != 0;
  can_write_ = (access & GENERIC_WRITE) != 0;
}

BOOL PipeClientEnd::Close() {
  ::shutdown(connection_->get(), SHUT_RDWR);
  return TRUE;
}

}  // namespace platform::internal
