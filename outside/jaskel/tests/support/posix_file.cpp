#include "posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace jaskel::testing {

PosixFile::PosixFile(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot create " + path.string());
}

PosixFile::~PosixFile() {
  if (fd_ >= 0) ::close(fd_);
}

BOOL PosixFile::Write(HANDLE file, const void* buffer, DWORD count, DWORD* done) {
  auto& self = *static_cast<PosixFile*>(file);
  *done = 0;
  ++self.write_calls;
  if (count > self.write_budget) {
    self.write_budget = 0;
    return FALSE;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  DWORD written = 0;
  while (written < count) {
    const ssize_t n = ::write(self.fd_, bytes + written, count - written);
    if (n <= 0) return FALSE;
    written += static_cast<DWORD>(n);
  }
  self.write_budget -= count;
  self.bytes_written += count;
  *done = written;
  return TRUE;
}

BOOL PosixFile::Read(HANDLE file, void* buffer, DWORD count, DWORD* done) {
  auto& self = *static_cast<PosixFile*>(file);
  *done = 0;
  ++self.read_calls;
  if (self.fail_reads) return FALSE;
  const ssize_t n = ::read(self.fd_, buffer, count);
  if (n < 0) return FALSE;
  *done = static_cast<DWORD>(n);
  return TRUE;
}

DWORD PosixFile::Seek(HANDLE file, LONG distance, DWORD method) {
  auto& self = *static_cast<PosixFile*>(file);
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (self.fail_seeks || method > 2) return 0xFFFFFFFF;
  const off_t position = ::lseek(self.fd_, distance, kWhence[method]);
  if (position < 0 || position >= 0xFFFFFFFF) return 0xFFFFFFFF;
  return static_cast<DWORD>(position);
}

std::vector<std::uint8_t> PosixFile::Contents() const {
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size > 0 && ::pread(fd_, bytes.data(), bytes.size(), 0) != size) throw std::runtime_error("pread failed");
  return bytes;
}

void PosixFile::Replace(const std::vector<std::uint8_t>& bytes) {
  if (::ftruncate(fd_, 0) != 0) throw std::runtime_error("ftruncate failed");
  if (!bytes.empty() && ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("pwrite failed");
  }
  ::lseek(fd_, 0, SEEK_END);
}

void PosixFile::Rewind() { ::lseek(fd_, 0, SEEK_SET); }

}  // namespace jaskel::testing
