// The caller's file, reached only through the callbacks it passed.
//
// Every call into a callback is made here, so the rules for what counts as a
// failure live in one place: a FALSE answer, a short write, a seek answered
// with 0xFFFFFFFF, a position the 32-bit interface cannot express, and an
// exception thrown by the callback (it is caught: it must not unwind through
// libtiff's C frames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "jaskel/jaskel.h"

namespace jaskel {

// The seek methods of the seek callback (SetFilePointer's).
inline constexpr DWORD kSeekFromBegin = 0;
inline constexpr DWORD kSeekFromCurrent = 1;
inline constexpr DWORD kSeekFromEnd = 2;

class CallerFile {
 public:
  CallerFile(JaskelWriteProc write, JaskelReadProc read, JaskelSeekProc seek, HANDLE file)
      : write_(write), read_(read), seek_(seek), file_(file) {}

  // True when every byte was written.
  bool WriteAll(std::span<const std::uint8_t> bytes) const;
  // Reads until `bytes` is full or the file ends; the count read, or nothing
  // when a read failed.
  std::optional<std::size_t> Read(std::span<std::uint8_t> bytes) const;
  // Fills `bytes` from absolute offset `offset`; false on a failure or when
  // the file ends first.
  bool ReadExactlyAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
  // Moves the position; the new absolute position, or nothing on failure.
  std::optional<std::uint32_t> Seek(std::int64_t distance, DWORD method) const;
  // The file's size, found by seeking to the end and back.
  std::optional<std::uint32_t> Size() const;

 private:
  JaskelWriteProc write_;
  JaskelReadProc read_;
  JaskelSeekProc seek_;
  HANDLE file_;
};

}  // namespace jaskel
