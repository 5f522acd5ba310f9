// The growing buffer a sheet's page record is built in.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/base/types.h"

namespace harlune {

// OutputBuffer holds the bytes of one page record while it is built; it
// lives only while a sheet is handed over.
class OutputBuffer {
 public:
  OutputBuffer() = default;
  ~OutputBuffer() { Clear(); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Append grows the buffer by `data.size()` bytes and copies the data in;
  // false (buffer unchanged) when the memory cannot be had.
  bool Append(std::span<const BYTE> data);
  // AppendFilled grows the buffer by `count` bytes of `value` and returns
  // the new part, or an empty span when the memory cannot be had.
  std::span<BYTE> AppendFilled(std::size_t count, BYTE value);
  void Clear();

  std::span<BYTE> bytes() { return bytes_; }
  std::span<const BYTE> bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace harlune
