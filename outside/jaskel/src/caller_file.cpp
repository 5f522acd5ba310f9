#include "caller_file.h"

#include <algorithm>
#include <limits>

namespace jaskel {

namespace {

// One callback transfer moves at most this much, well inside a DWORD count.
constexpr std::size_t kMaxTransferBytes = std::size_t{1} << 30;

// The seek callback answers this for a failed move; no real position has it.
constexpr DWORD kSeekFailed = 0xFFFFFFFF;

}  // namespace

// WriteAll treats a short write as a failure: a file write that moves fewer
// bytes than asked for has run out of room, and the page would be cut.
bool CallerFile::WriteAll(std::span<const std::uint8_t> bytes) const {
  if (write_ == nullptr) return false;
  while (!bytes.empty()) {
    const auto count = static_cast<DWORD>(std::min(bytes.size(), kMaxTransferBytes));
    DWORD done = 0;
    BOOL ok = FALSE;
    try {
      ok = write_(file_, bytes.data(), count, &done);
    } catch (...) {
      ok = FALSE;
    }
    if (!ok || done != count) return false;
    bytes = bytes.subspan(count);
  }
  return true;
}

// Read keeps reading after a short answer, as a pipe-like file may deliver
// less than asked before its end; only an answer of 0 bytes is the end.
std::optional<std::size_t> CallerFile::Read(std::span<std::uint8_t> bytes) const {
  if (read_ == nullptr) return std::nullopt;
  std::size_t total = 0;
  while (total < bytes.size()) {
    const auto count = static_cast<DWORD>(std::min(bytes.size() - total, kMaxTransferBytes));
    DWORD done = 0;
    BOOL ok = FALSE;
    try {
      ok = read_(file_, bytes.data() + total, count, &done);
    } catch (...) {
      ok = FALSE;
    }
    if (!ok || done > count) return std::nullopt;
    if (done == 0) break;
    total += done;
  }
  return total;
}

bool CallerFile::ReadExactlyAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())) return false;
  if (!Seek(static_cast<std::int64_t>(offset), kSeekFromBegin)) return false;
  const auto got = Read(bytes);
  return got && *got == bytes.size();
}

std::optional<std::uint32_t> CallerFile::Seek(std::int64_t distance, DWORD method) const {
  if (seek_ == nullptr) return std::nullopt;
  if (distance < std::numeric_limits<LONG>::min() || distance > std::numeric_limits<LONG>::max()) {
    return std::nullopt;
  }
  DWORD position = kSeekFailed;
  try {
    position = seek_(file_, static_cast<LONG>(distance), method);
  } catch (...) {
    position = kSeekFailed;
  }
  if (position == kSeekFailed) return std::nullopt;
  return position;
}

std::optional<std::uint32_t> CallerFile::Size() const {
  const auto here = Seek(0, kSeekFromCurrent);
  if (!here) return std::nullopt;
  const auto end = Seek(0, kSeekFromEnd);
  if (!end) return std::nullopt;
  // A position above 2^31 cannot be sought back to through a LONG distance.
  if (*here > static_cast<std::uint32_t>(std::numeric_limits<LONG>::max())) return std::nullopt;
  if (!Seek(*here, kSeekFromBegin)) return std::nullopt;
  return end;
}

}  // namespace jaskel
