// Encoding and decoding of SNMP v1 and v2c messages.
#include "platform/snmp/snmp_message.h"

#include <algorithm>
#include <limits>

#include "ber_reader.h"
#include "ber_writer.h"

namespace platform::snmp {
namespace {

using internal::AppendElement;
using internal::BerElement;
using internal::BerReader;

constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

bool IsPduType(std::uint8_t type) { return type == kPduGet || type == kPduGetNext || type == kPduResponse; }

bool IsUnsigned32Syntax(std::uint8_t syntax) {
  return syntax == kSyntaxCounter32 || syntax == kSyntaxGauge32 || syntax == kSyntaxTimeTicks ||
         syntax == kSyntaxUInteger32;
}

bool IsBytesSyntax(std::uint8_t syntax) {
  return syntax == kSyntaxOctets || syntax == kSyntaxBits || syntax == kSyntaxIpAddress || syntax == kSyntaxOpaque ||
         syntax == kSyntaxNsapAddress;
}

bool IsException(std::uint8_t syntax) {
  return syntax == kSyntaxNoSuchObject || syntax == kSyntaxNoSuchInstance || syntax == kSyntaxEndOfMibView;
}

// Version 1 knows neither the exceptions nor 64-bit counters (RFC 2576 4.1).
bool AllowedInVersion(std::uint8_t syntax, std::int32_t version) {
  return version != kVersion1 || !(IsException(syntax) || syntax == kSyntaxCounter64);
}

// ---- Encoding ----

bool AppendValue(std::vector<std::uint8_t>& out, const Value& value, std::int32_t version) {
  const std::uint8_t syntax = value.syntax;
  if (!IsKnownSyntax(syntax) || !AllowedInVersion(syntax, version)) return false;
  if (syntax == kSyntaxInteger) {
    AppendElement(out, syntax, internal::SignedContent(value.integer));
  } else if (IsUnsigned32Syntax(syntax)) {
    if (value.unsigned_number > kMax32) return false;
    AppendElement(out, syntax, internal::UnsignedContent(value.unsigned_number));
  } else if (syntax == kSyntaxCounter64) {
    AppendElement(out, syntax, internal::UnsignedContent(value.unsigned_number));
  } else if (IsBytesSyntax(syntax)) {
    AppendElement(out, syntax, value.bytes);
  } else if (syntax == kSyntaxOid) {
    if (!IsEncodableOid(value.oid)) return false;
    AppendElement(out, syntax, internal::OidContent(value.oid));
  } else {
    AppendElement(out, syntax, {});  // NULL and the exceptions have no content
  }
  return true;
}

// ---- Decoding ----

std::optional<std::int32_t> DecodeInteger32(BerReader& reader) {
  auto element = reader.Expect(kSyntaxInteger);
  if (!element) return std::nullopt;
  auto number = internal::ReadSigned(element->content);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*number);
}

std::optional<Oid> DecodeOid(std::span<const std::uint8_t> content) {
  Oid oid;
  std::uint64_t value = 0;
  std::size_t groups = 0;
  for (std::uint8_t byte : content) {
    // A leading 0x80 would pad a subidentifier (X.690 8.19.2 forbids it).
    if (groups == 0 && byte == 0x80) return std::nullopt;
    value = (value << 7) | (byte & 0x7F);
    if (++groups > 5 || value > kMax32 + 80) return std::nullopt;
    if (byte & 0x80) continue;
    if (oid.empty()) {
      // The first subidentifier holds two components: 40 * x + y.
      const std::uint64_t first = value < 40 ? 0 : value < 80 ? 1 : 2;
      const std::uint64_t second = value - first * 40;
      if (second > kMax32) return std::nullopt;
      oid.push_back(static_cast<std::uint32_t>(first));
      oid.push_back(static_cast<std::uint32_t>(second));
    } else {
      if (value > kMax32) return std::nullopt;
      oid.push_back(static_cast<std::uint32_t>(value));
    }
    if (oid.size() > kMaxOidComponents) return std::nullopt;
    value = 0;
    groups = 0;
  }
  // Empty content, or a last subidentifier cut short.
  if (oid.empty() || groups != 0) return std::nullopt;
  return oid;
}

std::optional<Value> DecodeValue(const BerElement& element, std::int32_t version) {
  const std::uint8_t syntax = element.tag;
  if (!IsKnownSyntax(syntax) || !AllowedInVersion(syntax, version)) return std::nullopt;
  Value value;
  value.syntax = syntax;
  if (syntax == kSyntaxInteger) {
    auto number = internal::ReadSigned(element.content);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    value.integer = static_cast<std::int32_t>(*number);
  } else if (IsUnsigned32Syntax(syntax) || syntax == kSyntaxCounter64) {
    auto number = internal::ReadUnsigned(element.content,
                                         syntax == kSyntaxCounter64 ? std::numeric_limits<std::uint64_t>::max() : kMax32);
    if (!number) return std::nullopt;
    value.unsigned_number = *number;
  } else if (IsBytesSyntax(syntax)) {
    value.bytes.assign(element.content.begin(), element.content.end());
  } else if (syntax == kSyntaxOid) {
    auto oid = DecodeOid(element.content);
    if (!oid) return std::nullopt;
    value.oid = std::move(*oid);
  } else if (!element.content.empty()) {
    return std::nullopt;  // NULL and the exceptions are empty
  }
  return value;
}

std::optional<std::vector<VarBind>> DecodeBindings(std::span<const std::uint8_t> content, std::int32_t version) {
  std::vector<VarBind> bindings;
  BerReader list(content);
  while (!list.AtEnd()) {
    auto binding = list.Expect(kTagSequence);
    if (!binding) return std::nullopt;
    BerReader fields(binding->content);
    auto name = fields.Expect(kSyntaxOid);
    if (!name) return std::nullopt;
    auto oid = DecodeOid(name->content);
    auto value_element = fields.Next();
    if (!oid || !value_element || !fields.AtEnd()) return std::nullopt;
    auto value = DecodeValue(*value_element, version);
    if (!value) return std::nullopt;
    bindings.push_back(VarBind{std::move(*oid), std::move(*value)});
  }
  return bindings;
}

}  // namespace

Value Value::Integer(std::int32_t number) {
  Value value;
  value.syntax = kSyntaxInteger;
  value.integer = number;
  return value;
}

Value Value::Unsigned(std::uint8_t syntax, std::uint64_t number) {
  Value value;
  value.syntax = syntax;
  value.unsigned_number = number;
  return value;
}

Value Value::Octets(std::uint8_t syntax, std::span<const std::uint8_t> bytes) {
  Value value;
  value.syntax = syntax;
  value.bytes.assign(bytes.begin(), bytes.end());
  return value;
}

Value Value::Text(std::string_view text) {
  Value value;
  value.syntax = kSyntaxOctets;
  value.bytes.assign(text.begin(), text.end());
  return value;
}

Value Value::ObjectId(Oid oid) {
  Value value;
  value.syntax = kSyntaxOid;
  value.oid = std::move(oid);
  return value;
}

Value Value::Empty(std::uint8_t syntax) {
  Value value;
  value.syntax = syntax;
  return value;
}

bool IsEncodableOid(std::span<const std::uint32_t> oid) {
  if (oid.size() < 2 || oid.size() > kMaxOidComponents || oid[0] > 2) return false;
  // NB: under 2 the second component may be as large as any; the first
  // subidentifier, 80 + y, is written from 64 bits.
  return oid[0] == 2 || oid[1] < 40;
}

bool IsKnownSyntax(std::uint8_t syntax) {
  return syntax == kSyntaxInteger || IsBytesSyntax(syntax) || syntax == kSyntaxNull || syntax == kSyntaxOid ||
         IsUnsigned32Syntax(syntax) || syntax == kSyntaxCounter64 || IsException(syntax);
}

std::optional<std::vector<std::uint8_t>> EncodeMessage(const Message& message) {
  if ((message.version != kVersion1 && message.version != kVersion2c) || !IsPduType(message.pdu.type)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bindings;
  for (const VarBind& binding : message.pdu.bindings) {
    if (!IsEncodableOid(binding.name)) return std::nullopt;
    std::vector<std::uint8_t> fields;
    AppendElement(fields, kSyntaxOid, internal::OidContent(binding.name));
    if (!AppendValue(fields, binding.value, message.version)) return std::nullopt;
    AppendElement(bindings, kTagSequence, fields);
    if (bindings.size() > kMaxDatagramBytes) return std::nullopt;
  }
  std::vector<std::uint8_t> pdu;
  AppendElement(pdu, kSyntaxInteger, internal::SignedContent(message.pdu.request_id));
  AppendElement(pdu, kSyntaxInteger, internal::SignedContent(message.pdu.error_status));
  AppendElement(pdu, kSyntaxInteger, internal::SignedContent(message.pdu.error_index));
  AppendElement(pdu, kTagSequence, bindings);

  std::vector<std::uint8_t> fields;
  AppendElement(fields, kSyntaxInteger, internal::SignedContent(message.version));
  AppendElement(fields, kSyntaxOctets,
                std::span(reinterpret_cast<const std::uint8_t*>(message.community.data()), message.community.size()));
  AppendElement(fields, message.pdu.type, pdu);
  std::vector<std::uint8_t> out;
  AppendElement(out, kTagSequence, fields);
  if (out.size() > kMaxDatagramBytes) return std::nullopt;
  return out;
}

std::optional<Message> DecodeMessage(std::span<const std::uint8_t> datagram) {
  BerReader outer(datagram);
  auto sequence = outer.Expect(kTagSequence);
  if (!sequence || !outer.AtEnd()) return std::nullopt;

  Message message;
  BerReader fields(sequence->content);
  auto version = DecodeInteger32(fields);
  if (!version || (*version != kVersion1 && *version != kVersion2c)) return std::nullopt;
  message.version = *version;
  auto community = fields.Expect(kSyntaxOctets);
  if (!community) return std::nullopt;
  message.community.assign(community->content.begin(), community->content.end());
  auto pdu = fields.Next();
  if (!pdu || !IsPduType(pdu->tag) || !fields.AtEnd()) return std::nullopt;
  message.pdu.type = pdu->tag;

  BerReader pdu_fields(pdu->content);
  auto request_id = DecodeInteger32(pdu_fields);
  auto error_status = request_id ? DecodeInteger32(pdu_fields) : std::nullopt;
  auto error_index = error_status ? DecodeInteger32(pdu_fields) : std::nullopt;
  auto list = error_index ? pdu_fields.Expect(kTagSequence) : std::nullopt;
  if (!list || !pdu_fields.AtEnd()) return std::nullopt;
  auto bindings = DecodeBindings(list->content, message.version);
  if (!bindings) return std::nullopt;
  message.pdu.request_id = *request_id;
  message.pdu.error_status = *error_status;
  message.pdu.error_index = *error_index;
  message.pdu.bindings = std::move(*bindings);
  return message;
}

std::string OidToText(std::span<const std::uint32_t> oid) {
  std::string text;
  for (std::size_t i = 0; i < oid.size(); ++i) {
    if (i) text += '.';
    text += std::to_string(oid[i]);
  }
  return text;
}

}  // namespace platform::snmp
