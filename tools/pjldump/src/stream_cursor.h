// StreamCursor: the parser's bounded view of the job stream.
//
// A thin layer over platform::ByteReader that adds the two things a text and
// length framed stream needs: looking ahead without consuming, and matching a
// literal token. Every look and take is bounded by the end of the stream.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/base/record.h"

namespace pjldump::internal {

class StreamCursor {
 public:
  explicit StreamCursor(std::span<const std::uint8_t> stream) : reader_(stream) {}

  std::size_t offset() const { return reader_.offset(); }
  std::size_t remaining() const { return reader_.remaining(); }
  bool at_end() const { return remaining() == 0; }

  // Up to `count` next bytes, without moving.
  std::span<const std::uint8_t> Peek(std::size_t count) {
    const std::size_t at = reader_.offset();
    auto view = reader_.Span(std::min(count, reader_.remaining()));
    reader_.Seek(at);
    return view;
  }

  // True when the next bytes are exactly `token`; nothing moves.
  bool LooksAt(std::string_view token) {
    auto next = Peek(token.size());
    return next.size() == token.size() && (token.empty() || std::memcmp(next.data(), token.data(), token.size()) == 0);
  }

  // Moves past `token` when the next bytes are it.
  bool Consume(std::string_view token) {
    if (!LooksAt(token)) return false;
    reader_.Skip(token.size());
    return true;
  }

  // The next `count` bytes, consumed; empty and unmoved when fewer remain.
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (count > reader_.remaining()) return {};
    return reader_.Span(count);
  }

 private:
  platform::ByteReader reader_;
};

}  // namespace pjldump::internal
