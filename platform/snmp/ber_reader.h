// BerReader: a bounded reader of BER elements (X.690 8.1): tag, length and
// content, each checked against what is left of its span before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::snmp::internal {

struct BerElement {
  std::uint8_t tag;
  std::span<const std::uint8_t> content;  // inside the reader's span
};

class BerReader {
 public:
  explicit BerReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  // The next element, or nullopt when no whole element is left: no bytes,
  // a multi-byte tag (low five bits all set), an indefinite length (0x80),
  // a long-form length of more than four bytes, or a length beyond the
  // bytes that are left. A failed read leaves the reader where it was.
  std::optional<BerElement> Next();

  // The next element when its tag is `tag`; nullopt otherwise.
  std::optional<BerElement> Expect(std::uint8_t tag);

  bool AtEnd() const { return rest_.empty(); }

 private:
  std::span<const std::uint8_t> rest_;
};

// The number in a signed two's-complement content of 1 to 8 bytes.
std::optional<std::int64_t> ReadSigned(std::span<const std::uint8_t> content);

// The number in an unsigned content of 1 to 9 bytes (nine only with a
// leading zero byte) that is not negative and is at most `max`.
std::optional<std::uint64_t> ReadUnsigned(std::span<const std::uint8_t> content, std::uint64_t max);

}  // namespace platform::snmp::internal
