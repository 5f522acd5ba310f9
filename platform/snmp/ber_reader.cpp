// The bounded BER reader.
#include "ber_reader.h"

namespace platform::snmp::internal {

std::optional<BerElement> BerReader::Next() {
  std::span<const std::uint8_t> bytes = rest_;
  if (bytes.size() < 2) return std::nullopt;
  const std::uint8_t tag = bytes[0];
  // NB: SNMP has no tag above 30, so a high-tag-number form is never ours.
  if ((tag & 0x1F) == 0x1F) return std::nullopt;
  std::size_t length = bytes[1];
  std::size_t header = 2;
  if (length & 0x80) {
    const std::size_t count = length & 0x7F;
    // 0x80 is the indefinite form, which SNMP does not use; more than four
    // length bytes cannot describe anything a datagram holds.
    if (count == 0 || count > 4 || bytes.size() < header + count) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | bytes[header + i];
    header += count;
  }
  if (length > bytes.size() - header) return std::nullopt;
  rest_ = bytes.subspan(header + length);
  return BerElement{tag, bytes.subspan(header, length)};
}

std::optional<BerElement> BerReader::Expect(std::uint8_t tag) {
  BerReader probe = *this;
  auto element = probe.Next();
  if (!element || element->tag != tag) return std::nullopt;
  *this = probe;
  return element;
}

std::optional<std::int64_t> ReadSigned(std::span<const std::uint8_t> content) {
  if (content.empty() || content.size() > 8) return std::nullopt;
  // Sign-extend from the first byte, then shift the rest in.
  std::uint64_t value = (content[0] & 0x80) ? ~std::uint64_t{0} : 0;
  for (std::uint8_t byte : content) value = (value << 8) | byte;
  return static_cast<std::int64_t>(value);
}

std::optional<std::uint64_t> ReadUnsigned(std::span<const std::uint8_t> content, std::uint64_t max) {
  if (content.empty() || (content[0] & 0x80)) return std::nullopt;
  // A 64-bit number with its top bit set needs a ninth, leading zero byte.
  if (content.size() == 9) {
    if (content[0] != 0) return std::nullopt;
    content = content.subspan(1);
  }
  if (content.size() > 8) return std::nullopt;
  std::uint64_t value = 0;
  for (std::uint8_t byte : content) value = (value << 8) | byte;
  if (value > max) return std::nullopt;
  return value;
}

}  // namespace platform::snmp::internal
