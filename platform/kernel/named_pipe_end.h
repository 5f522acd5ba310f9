// The two ends of a named-pipe connection as kernel objects: a server
// instance (CreateNamedPipeW) and a client end (CreateFileW on a pipe name).
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <span>

#include "platform/base/types.h"
#include "platform/base/unique_fd.h"
#include "platform/kernel/file_io.h"

namespace platform::internal {

// The connected socket, shared so that a read blocked on it keeps it open
// while another thread disconnects or closes the end.
using SharedFd = std::shared_ptr<UniqueFd>;

// What both ends do with a connected socket.
class PipeEnd : public StreamObject {
 public:
  BOOL Read(std::span<std::byte> buffer, DWORD& done) override;
  BOOL Write(std::span<const std::byte> data, DWORD& done) override;
  BOOL Flush() override;

  // The peer's process id; false when there is no peer.
  bool PeerProcessId(pid_t& pid);
  virtual bool IsServer() const = 0;

 protected:
  // The connection to read or write on, or null with the last error set.
  virtual SharedFd Connection() = 0;
  bool can_read_ = true;
  bool can_write_ = true;
};

class PipeServerEnd final : public PipeEnd {
 public:
  // Creates instance `number` in the open folder, listening; null with the
  // last error set. The caller holds the folder lock.
  static std::shared_ptr<PipeServerEnd> Create(UniqueFd folder, int number, DWORD open_mode);

  ~PipeServerEnd() override;
  bool IsServer() const override { return true; }
  BOOL Close() override;

  BOOL Connect();
  BOOL Disconnect();

 protected:
  SharedFd Connection() override;

 private:
  PipeServerEnd() = default;
  // Under the folder lock: makes the instance's socket listen again.
  bool StartListening();
  // Takes a client that is waiting, if one is; under lock_.
  bool AdoptWaitingClient();

  std::mutex lock_;
  UniqueFd folder_;
  UniqueFd instance_lock_;
  UniqueFd listen_;
  UniqueFd wake_;  // an eventfd written when the end closes
  SharedFd connection_;
  int number_ = 0;
  bool system_ = false;
  bool closed_ = false;
};

class PipeClientEnd final : public PipeEnd {
 public:
  PipeClientEnd(UniqueFd connection, DWORD access, bool server_system);
  bool IsServer() const override { return false; }
  BOOL Close() override;
  bool server_system() const { return server_system_; }

 protected:
  SharedFd Connection() override { return connection_; }

 private:
  SharedFd connection_;
  bool server_system_;
};

// True when the socket's peer is a process of this POSIX user or root.
bool PeerIsTrusted(int fd);

}  // namespace platform::internal
