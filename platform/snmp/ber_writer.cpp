// BER writing.
#include "ber_writer.h"

namespace platform::snmp::internal {

void AppendElement(std::vector<std::uint8_t>& out, std::uint8_t tag, std::span<const std::uint8_t> content) {
  out.push_back(tag);
  const std::size_t length = content.size();
  if (length < 0x80) {
    out.push_back(static_cast<std::uint8_t>(length));
  } else {
    std::uint8_t bytes[sizeof(std::size_t)];
    std::size_t count = 0;
    for (std::size_t rest = length; rest != 0; rest >>= 8) bytes[count++] = static_cast<std::uint8_t>(rest & 0xFF);
    out.push_back(static_cast<std::uint8_t>(0x80 | count));
    while (count > 0) out.push_back(bytes[--count]);
  }
  out.insert(out.end(), content.begin(), content.end());
}

std::vector<std::uint8_t> SignedContent(std::int64_t number) {
  std::vector<std::uint8_t> bytes;
  auto value = static_cast<std::uint64_t>(number);
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  // Drop leading bytes that only repeat the sign of the next one.
  std::size_t first = 0;
  while (first + 1 < bytes.size() &&
         ((bytes[first] == 0x00 && !(bytes[first + 1] & 0x80)) || (bytes[first] == 0xFF && (bytes[first + 1] & 0x80)))) {
    ++first;
  }
  return {bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end()};
}

std::vector<std::uint8_t> UnsignedContent(std::uint64_t number) {
  std::vector<std::uint8_t> bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(number >> shift));
  std::size_t first = 0;
  while (first + 1 < bytes.size() && bytes[first] == 0) ++first;
  std::vector<std::uint8_t> content(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end());
  if (content.front() & 0x80) content.insert(content.begin(), 0x00);
  return content;
}

namespace {

void AppendSubidentifier(std::vector<std::uint8_t>& out, std::uint64_t value) {
  std::uint8_t groups[10];
  std::size_t count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<std::uint8_t>(0x80 | groups[--count]));
  out.push_back(groups[0]);
}

}  // namespace

std::vector<std::uint8_t> OidContent(std::span<const std::uint32_t> oid) {
  std::vector<std::uint8_t> content;
  AppendSubidentifier(content, std::uint64_t{oid[0]} * 40 + oid[1]);
  for (std::size_t i = 2; i < oid.size(); ++i) AppendSubidentifier(content, oid[i]);
  return content;
}

}  // namespace platform::snmp::internal
