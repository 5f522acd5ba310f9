// Packing records with pointers into a caller's buffer, and the two-call
// protocol around it.
//
//   +--------------------------+  buffer
//   | record 0 | record 1 | ...|  fixed parts, sizeof(Record) each
//   +--------------------------+
//   | "name\0" | DEVMODE | ... |  what the records point to, 8-byte aligned
//   +--------------------------+  needed
//
// A pack function runs twice over the same code: once measuring (no buffer:
// every pointer comes out null, only the size grows), then, when the caller's
// buffer is big enough, writing. So the size reported and the bytes written
// cannot disagree.
#pragma once

#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/base/last_error.h"
#include "platform/base/types.h"

namespace platform::internal::spooler {

class RecordPacker {
 public:
  // Measuring.
  explicit RecordPacker(std::size_t fixed_bytes) : used_(fixed_bytes) {}
  // Writing into `buffer` of at least the measured size.
  RecordPacker(BYTE* buffer, std::size_t fixed_bytes) : buffer_(buffer), used_(fixed_bytes) {}

  bool writing() const { return buffer_ != nullptr; }
  std::size_t used() const { return used_; }

  // A copy of `text` with its terminator; null when measuring.
  LPWSTR String(std::u16string_view text) {
    return static_cast<LPWSTR>(Block(text.data(), text.size() * sizeof(char16_t), sizeof(char16_t)));
  }
  // A multi-sz kept with its own terminators: no terminator is added.
  LPWSTR MultiString(std::u16string_view text) {
    return static_cast<LPWSTR>(Block(text.data(), text.size() * sizeof(char16_t), 0));
  }
  // A copy of `bytes`, or null for none.
  void* Bytes(std::span<const BYTE> bytes) {
    if (bytes.empty()) return nullptr;
    return Block(bytes.data(), bytes.size(), 0);
  }

  // Stores the fixed part of record `index`.
  template <typename Record>
  void Put(std::size_t index, const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (writing()) std::memcpy(buffer_ + index * sizeof(Record), &record, sizeof(Record));
  }

 private:
  void* Block(const void* data, std::size_t size, std::size_t zero_bytes) {
    constexpr std::size_t kAlignment = 8;
    used_ = (used_ + kAlignment - 1) / kAlignment * kAlignment;
    BYTE* at = writing() ? buffer_ + used_ : nullptr;
    if (at) {
      if (size != 0) std::memcpy(at, data, size);
      if (zero_bytes != 0) std::memset(at + size, 0, zero_bytes);
    }
    used_ += size + zero_bytes;
    return at;
  }

  BYTE* buffer_ = nullptr;
  std::size_t used_;
};

// Runs `pack(RecordPacker&)` for `count` records of `record_size` bytes
// under the two-call protocol and sets *pcbNeeded. TRUE when written (or
// when there is nothing to write); FALSE
// with ERROR_INSUFFICIENT_BUFFER when the buffer is short, or with
// ERROR_INVALID_USER_BUFFER for a null buffer of nonzero size.
template <typename Pack>
BOOL PackRecords(std::size_t count, std::size_t record_size, LPBYTE buffer, DWORD buffer_size, LPDWORD pcbNeeded,
                 Pack&& pack) {
  RecordPacker measure(count * record_size);
  pack(measure);
  if (measure.used() > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *pcbNeeded = static_cast<DWORD>(measure.used());
  if (!buffer && buffer_size != 0) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  // Nothing to return (an empty list) needs no buffer.
  if (measure.used() == 0) return TRUE;
  if (!buffer || buffer_size < measure.used()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker write(buffer, count * record_size);
  pack(write);
  return TRUE;
}

}  // namespace platform::internal::spooler
