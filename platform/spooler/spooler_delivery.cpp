#include "spooler_delivery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "errno_map.h"
#include "platform/base/unicode.h"
#include "platform/base/unique_fd.h"
#include "spooler_tcp_connection.h"

namespace platform::internal::spooler {
namespace {

// Bytes read from the spool file at a time; the cancel check runs between them.
constexpr std::size_t kChunkBytes = 256 * 1024;

DWORD WriteAllToFile(int fd, std::span<const BYTE> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? Win32ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return ERROR_SUCCESS;
}

// Reads the spool file chunk by chunk and hands each chunk to `send`.
template <typename Send>
DWORD CopySpoolFile(int spool_fd, std::uint64_t size, const std::function<bool()>& cancelled, Send&& send) {
  std::vector<BYTE> chunk(kChunkBytes);
  std::uint64_t offset = 0;
  while (offset < size) {
    if (cancelled && cancelled()) return ERROR_PRINT_CANCELLED;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - offset));
    ssize_t got = ::pread(spool_fd, chunk.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Win32ErrorFromErrno(errno);
    // The spool file is shorter than the job says: it was cut by someone else.
    if (got == 0) return ERROR_READ_FAULT;
    if (DWORD code = send(std::span<const BYTE>(chunk.data(), static_cast<std::size_t>(got))); code != ERROR_SUCCESS) {
      return code;
    }
    offset += static_cast<std::uint64_t>(got);
  }
  return cancelled && cancelled() ? ERROR_PRINT_CANCELLED : ERROR_SUCCESS;
}

DWORD DeliverToFile(const std::u16string& path, int spool_fd, std::uint64_t size,
                    const std::function<bool()>& cancelled) {
  // O_NOFOLLOW: a link planted at the output path is refused rather than
  // followed to a file its owner did not choose; 0600 because a job is the
  // sender's document.
  std::filesystem::path native = ToPath(path);
  UniqueFd out(::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return Win32ErrorFromPathErrno(errno, native);
  DWORD code = CopySpoolFile(spool_fd, size, cancelled,
                             [&](std::span<const BYTE> bytes) { return WriteAllToFile(out.get(), bytes); });
  if (code != ERROR_SUCCESS) return code;
  if (::close(out.release()) != 0) return Win32ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

DWORD DeliverToHost(const DeliveryTarget& target, int spool_fd, std::uint64_t size,
                    const std::function<bool()>& cancelled) {
  // A job cancelled before it starts never opens a connection.
  if (cancelled && cancelled()) return ERROR_PRINT_CANCELLED;
  UniqueFd socket;
  if (DWORD code = ConnectToHost(target.host, target.port, kNetworkTimeout, &socket); code != ERROR_SUCCESS) {
    return code;
  }
  DWORD code = CopySpoolFile(spool_fd, size, cancelled,
                             [&](std::span<const BYTE> bytes) { return SendAll(socket.get(), bytes, kNetworkTimeout); });
  if (code != ERROR_SUCCESS) return code;
  return CloseGracefully(std::move(socket), kNetworkTimeout);
}

}  // namespace

DWORD Deliver(const DeliveryTarget& target, int spool_fd, std::uint64_t size,
              const std::function<bool()>& cancelled) {
  switch (target.kind) {
    case DeliveryTarget::Kind::kFile: return DeliverToFile(target.path, spool_fd, size, cancelled);
    case DeliveryTarget::Kind::kTcp: return DeliverToHost(target, spool_fd, size, cancelled);
  }
  return ERROR_INVALID_PARAMETER;
}

}  // namespace platform::internal::spooler
