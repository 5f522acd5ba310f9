// Writing and reading the print journal's file.
#include "gdi_journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/record.h"
#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"

namespace platform::gdi::internal {
namespace {

// What is gathered before a write to the file.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

bool WriteAll(int fd, const BYTE* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAt(int fd, std::uint64_t offset, BYTE* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

BOOL Invalid() {
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}

}  // namespace

std::optional<JournalFileWriter> JournalFileWriter::Create(std::u16string_view path) {
  static std::atomic<unsigned> counter{0};
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  JournalFileWriter writer;
  writer.final_ = ToPath(path);
  // A name of our own beside the journal: the rename then stays in one file
  // system, and a name someone planted first (a file or a link) is skipped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path partial = writer.final_;
    partial += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      platform::internal::SetLastErrorFromPathErrno(errno, partial);
      return std::nullopt;
    }
    writer.fd_ = platform::internal::UniqueFd(fd);
    writer.partial_ = partial;
    break;
  }
  if (!writer.fd_) {
    SetLastError(ERROR_FILE_EXISTS);
    return std::nullopt;
  }
  ByteWriter header;
  header.Bytes(kJournalMagic, sizeof kJournalMagic);
  header.U16(kJournalVersion);
  header.U16(0);
  writer.buffer_ = header.Take();
  return writer;
}

JournalFileWriter::~JournalFileWriter() { Discard(); }

void JournalFileWriter::Discard() {
  if (!fd_) return;
  fd_.Reset();
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

BOOL JournalFileWriter::Flush() {
  if (buffer_.empty()) return TRUE;
  if (!WriteAll(fd_.get(), buffer_.data(), buffer_.size())) {
    failed_ = true;
    return platform::internal::SetLastErrorFromErrno();
  }
  buffer_.clear();
  return TRUE;
}

BOOL JournalFileWriter::Append(const JournalRecord& record) {
  if (record.type == RecordType::kBitmap) return AppendBitmap(record.draw);
  auto payload = EncodePayload(record);
  if (!payload) return Refuse();
  return AppendPieces(record.type, PayloadPieces{std::move(*payload), {}, {}});
}

BOOL JournalFileWriter::AppendBitmap(const BitmapDraw& draw) {
  auto pieces = EncodeBitmapPieces(draw);
  if (!pieces) return Refuse();
  return AppendPieces(RecordType::kBitmap, *pieces);
}

BOOL JournalFileWriter::Refuse() {
  SetLastError(fd_ && !failed_ ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FUNCTION);
  return FALSE;
}

BOOL JournalFileWriter::AppendPieces(RecordType type, const PayloadPieces& payload) {
  if (!fd_ || failed_) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  ByteWriter head;
  head.U16(static_cast<std::uint16_t>(type));
  head.U16(0);
  head.U32(static_cast<std::uint32_t>(payload.size()));
  DWORD crc = Crc32(head.bytes());
  crc = Crc32(payload.head, crc);
  crc = Crc32(payload.bits, crc);
  crc = Crc32(payload.tail, crc);
  ByteWriter tail;
  tail.U32(crc);
  auto gather = [&](std::span<const BYTE> bytes) { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); };
  gather(head.bytes());
  gather(payload.head);
  // Large bits go to the file from where they are rather than through the
  // buffer: a copy of a page costs more than a write of its own.
  if (payload.bits.size() >= kWriteChunk) {
    if (!Flush()) return FALSE;
    if (!WriteAll(fd_.get(), payload.bits.data(), payload.bits.size())) {
      failed_ = true;
      return platform::internal::SetLastErrorFromErrno();
    }
  } else {
    gather(payload.bits);
  }
  gather(payload.tail);
  gather(tail.bytes());
  return buffer_.size() >= kWriteChunk ? Flush() : TRUE;
}

BOOL JournalFileWriter::Commit() {
  if (!fd_ || failed_) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!Flush()) return FALSE;
  // No sync: the journal is private and lives only until its job has
  // played; the rename alone makes it appear whole to the spooler side,
  // and a crash loses the job either way.
  fd_.Reset();
  if (::rename(partial_.c_str(), final_.c_str()) != 0) {
    int error = errno;
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    return platform::internal::SetLastErrorFromPathErrno(error, final_);
  }
  return TRUE;
}

BOOL ReadJournal(std::u16string_view path, const std::function<BOOL(JournalRecord&)>& visit) {
  std::filesystem::path file = ToPath(path);
  // The spooler side reads a file the user's side wrote: never through a link.
  int raw = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (raw < 0) {
    if (errno == ELOOP) return Invalid();
    return platform::internal::SetLastErrorFromPathErrno(errno, file);
  }
  platform::internal::UniqueFd fd(raw);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return platform::internal::SetLastErrorFromErrno();
  if (!S_ISREG(info.st_mode)) return Invalid();
  auto size = static_cast<std::uint64_t>(info.st_size);

  BYTE header[kJournalHeaderBytes];
  if (size < sizeof header || !ReadAt(fd.get(), 0, header, sizeof header)) return Invalid();
  ByteReader head(header, sizeof header);
  BYTE magic[4];
  head.Bytes(magic, sizeof magic);
  WORD version = head.U16();
  WORD flags = head.U16();
  if (std::memcmp(magic, kJournalMagic, sizeof magic) != 0 || version != kJournalVersion || flags != 0) {
    return Invalid();
  }

  JournalGrammar grammar;
  std::uint64_t offset = sizeof header;
  // One buffer for the record's bytes and one for a page's bits, used again
  // for every record.
  std::vector<BYTE> record;
  std::vector<BYTE> spare_bits;
  while (offset < size) {
    std::uint64_t left = size - offset;
    BYTE frame[kRecordHeaderBytes];
    if (left < kRecordHeaderBytes + kRecordTrailerBytes || !ReadAt(fd.get(), offset, frame, sizeof frame)) {
      return Invalid();
    }
    ByteReader in(frame, sizeof frame);
    WORD type = in.U16();
    WORD reserved = in.U16();
    std::uint32_t length = in.U32();
    // The length is checked against the file before anything is allocated.
    if (reserved != 0 || length > kMaxRecordBytes || length > left - kRecordHeaderBytes - kRecordTrailerBytes) {
      return Invalid();
    }
    record.resize(kRecordHeaderBytes + length + kRecordTrailerBytes);
    if (!ReadAt(fd.get(), offset, record.data(), record.size())) return Invalid();
    std::span<const BYTE> covered(record.data(), kRecordHeaderBytes + length);
    ByteReader trailer(record.data() + covered.size(), kRecordTrailerBytes);
    if (trailer.U32() != Crc32(covered)) return Invalid();
    const bool bitmap = type == static_cast<WORD>(RecordType::kBitmap);
    auto decoded = DecodePayload(type, covered.subspan(kRecordHeaderBytes),
                                 bitmap ? std::move(spare_bits) : std::vector<BYTE>());
    if (!decoded || !grammar.Accept(decoded->type)) return Invalid();
    if (!visit(*decoded)) return FALSE;
    if (bitmap) spare_bits = std::move(decoded->draw.source.bits);
    offset += record.size();
  }
  return grammar.complete() ? TRUE : Invalid();
}

}  // namespace platform::gdi::internal
