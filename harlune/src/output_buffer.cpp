// Growing buffer of the page record writer.
#include "output_buffer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace harlune {

bool OutputBuffer::Append(std::span<const BYTE> data) {
  const std::span<BYTE> part = AppendFilled(data.size(), 0);
  if (part.size() != data.size()) return false;
  std::copy(data.begin(), data.end(), part.begin());
  return true;
}

std::span<BYTE> OutputBuffer::AppendFilled(std::size_t count, BYTE value) {
  if (count == 0) return {};
  const std::size_t old_size = bytes_.size();
  try {
    bytes_.resize(old_size + count, value);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
  return std::span<BYTE>(bytes_).subspan(old_size);
}

void OutputBuffer::Clear() {
  // The record carries a password: the old bytes are wiped, not just dropped.
  std::fill(bytes_.begin(), bytes_.end(), BYTE{0});
  bytes_.clear();
}

}  // namespace harlune
