// SNMP messages of versions 1 and 2c in BER (RFC 1157, RFC 1905, X.690):
// the encoder and the bounded decoder under the WinSNMP calls, the device
// simulator's responder and the tests' agents.
//
//   Message ::= SEQUENCE { version INTEGER (0: v1, 1: v2c),
//                          community OCTET STRING,
//                          pdu }
//   pdu     ::= [0xA0 GET | 0xA1 GETNEXT | 0xA2 RESPONSE] IMPLICIT SEQUENCE {
//                 request-id INTEGER, error-status INTEGER, error-index INTEGER,
//                 variable-bindings SEQUENCE OF SEQUENCE { name OID, value } }
//
// The decoder takes nothing on trust: every tag is one it knows at that
// place, every length lies inside the element that holds it (and so inside
// the datagram), every number fits its type, and nothing may follow the
// message or an element's last field. Whatever fails any of this is not a
// message (nullopt), never a partial one. It keeps no state and allocates
// only what the message it returns holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::snmp {

// The tags of values. They are WinSNMP's syntax codes as well.
inline constexpr std::uint8_t kSyntaxInteger = 0x02;
inline constexpr std::uint8_t kSyntaxBits = 0x03;
inline constexpr std::uint8_t kSyntaxOctets = 0x04;
inline constexpr std::uint8_t kSyntaxNull = 0x05;
inline constexpr std::uint8_t kSyntaxOid = 0x06;
inline constexpr std::uint8_t kSyntaxIpAddress = 0x40;
inline constexpr std::uint8_t kSyntaxCounter32 = 0x41;
inline constexpr std::uint8_t kSyntaxGauge32 = 0x42;
inline constexpr std::uint8_t kSyntaxTimeTicks = 0x43;
inline constexpr std::uint8_t kSyntaxOpaque = 0x44;
inline constexpr std::uint8_t kSyntaxNsapAddress = 0x45;
inline constexpr std::uint8_t kSyntaxCounter64 = 0x46;
inline constexpr std::uint8_t kSyntaxUInteger32 = 0x47;
// The exception values of version 2c answers (no content).
inline constexpr std::uint8_t kSyntaxNoSuchObject = 0x80;
inline constexpr std::uint8_t kSyntaxNoSuchInstance = 0x81;
inline constexpr std::uint8_t kSyntaxEndOfMibView = 0x82;

inline constexpr std::uint8_t kPduGet = 0xA0;
inline constexpr std::uint8_t kPduGetNext = 0xA1;
inline constexpr std::uint8_t kPduResponse = 0xA2;

inline constexpr std::int32_t kVersion1 = 0;
inline constexpr std::int32_t kVersion2c = 1;

// Error statuses of an answer that the code here names.
inline constexpr std::int32_t kErrorNoError = 0;
inline constexpr std::int32_t kErrorNoSuchName = 2;  // version 1: the agent has no such variable

// The most components an OID may have (RFC 1905's limit), and the largest
// datagram UDP carries over IPv4.
inline constexpr std::size_t kMaxOidComponents = 128;
inline constexpr std::size_t kMaxDatagramBytes = 65507;

using Oid = std::vector<std::uint32_t>;

// A value: `syntax` says which of the other fields holds it.
//   kSyntaxInteger                          integer
//   kSyntaxCounter32, Gauge32, TimeTicks,
//   UInteger32 (32 bits), Counter64          unsigned_number
//   kSyntaxOctets, Bits, IpAddress, Opaque,
//   NsapAddress                              bytes (an IpAddress of any length
//                                            decodes; its user checks for 4)
//   kSyntaxOid                               oid
//   kSyntaxNull and the exceptions           nothing
struct Value {
  std::uint8_t syntax = kSyntaxNull;
  std::int32_t integer = 0;
  std::uint64_t unsigned_number = 0;
  std::vector<std::uint8_t> bytes;
  Oid oid;

  static Value Integer(std::int32_t number);
  static Value Unsigned(std::uint8_t syntax, std::uint64_t number);
  static Value Octets(std::uint8_t syntax, std::span<const std::uint8_t> bytes);
  static Value Text(std::string_view text);  // an OCTET STRING
  static Value ObjectId(Oid oid);
  static Value Empty(std::uint8_t syntax);   // NULL or an exception

  bool operator==(const Value&) const = default;
};

struct VarBind {
  Oid name;
  Value value;

  bool operator==(const VarBind&) const = default;
};

struct Pdu {
  std::uint8_t type = kPduGet;
  std::int32_t request_id = 0;
  std::int32_t error_status = 0;
  std::int32_t error_index = 0;
  std::vector<VarBind> bindings;

  bool operator==(const Pdu&) const = default;
};

struct Message {
  std::int32_t version = kVersion1;
  std::string community;  // bytes, not necessarily text
  Pdu pdu;

  bool operator==(const Message&) const = default;
};

// True for an OID that BER can carry: 2 to kMaxOidComponents components, the
// first 0, 1 or 2, the second below 40 under 0 and 1.
bool IsEncodableOid(std::span<const std::uint32_t> oid);

// True for a syntax the codec knows.
bool IsKnownSyntax(std::uint8_t syntax);

// EncodeMessage writes the message in BER: definite lengths in their
// shortest form, numbers in their fewest bytes. nullopt for a version other
// than 1 and 2c, a PDU type other than the three above, an OID that
// IsEncodableOid refuses, an unknown syntax, a 32-bit syntax whose number
// does not fit 32 bits, an exception or Counter64 in a version 1 message, or
// a message longer than kMaxDatagramBytes.
std::optional<std::vector<std::uint8_t>> EncodeMessage(const Message& message);

// DecodeMessage reads one datagram (see the top of this file for what it
// refuses). Numbers may be written in more bytes than they need, as long as
// they fit their type; lengths may be in the long form; indefinite lengths,
// multi-byte tags, OID components with a leading 0x80 byte or beyond 32
// bits, and unsigned syntaxes with negative numbers are refused, and so are
// exceptions and Counter64 in version 1.
std::optional<Message> DecodeMessage(std::span<const std::uint8_t> datagram);

// The OID in dotted form ("1.3.6.1.2.1.1.1.0"), for messages and tests.
std::string OidToText(std::span<const std::uint32_t> oid);

}  // namespace platform::snmp
