// BER writing: an element as tag, shortest definite length and content, and
// the contents of the numbers and OIDs SNMP carries.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::snmp::internal {

// Appends one element to `out`.
void AppendElement(std::vector<std::uint8_t>& out, std::uint8_t tag, std::span<const std::uint8_t> content);

// The fewest two's-complement bytes of a signed number.
std::vector<std::uint8_t> SignedContent(std::int64_t number);

// The fewest bytes of an unsigned number, with a leading zero byte where the
// top bit would otherwise read as a sign.
std::vector<std::uint8_t> UnsignedContent(std::uint64_t number);

// The subidentifiers of an OID the caller checked with IsEncodableOid: the
// first two components as one (X.690 8.19.4), each in base 128.
std::vector<std::uint8_t> OidContent(std::span<const std::uint32_t> oid);

}  // namespace platform::snmp::internal
