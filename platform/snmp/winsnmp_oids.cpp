// OIDs and descriptors: SnmpStrToOid, SnmpOidCopy, SnmpOidCompare,
// SnmpFreeDescriptor. They touch no session and need no start-up.
#include <charconv>
#include <string_view>

#include "platform/snmp/winsnmp.h"
#include "winsnmp_application.h"

using namespace platform::snmp::internal;
using platform::snmp::Oid;

namespace {

// Only the thread's error is set, since these functions belong to no session.
SNMPAPI_STATUS FailWith(smiUINT32 error) {
  SetThreadError(error);
  return SNMPAPI_FAILURE;
}

// Digits, one dot between components, nothing else.
std::optional<Oid> ParseDottedOid(std::string_view text) {
  Oid oid;
  for (;;) {
    const std::size_t dot = text.find('.');
    // Each pass takes the text up to the next dot as one component.
    const std::string_view label = text.substr(0, dot);
    // An empty label catches leading, trailing and doubled dots; the first character must be a
    // digit.
    if (label.empty() || label.front() < '0' || label.front() > '9') return std::nullopt;
    std::uint32_t component = 0;
    const auto [end, status] = std::from_chars(label.data(), label.data() + label.size(), component);
    // from_chars fails on values above 2^32-1, and the end check rejects trailing non-digits.
    // "1.3.6" gives {1,3,6}, while "1..3" and "1.4294967296" fail.
    if (status != std::errc() || end != label.data() + label.size()) return std::nullopt;
    oid.push_back(component);
    // An OID longer than MAXOBJIDSIZE components is rejected as soon as it passes the limit.
    if (oid.size() > MAXOBJIDSIZE) return std::nullopt;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return oid;
}

bool IsValidDescriptor(const smiOID* oid) {
  // The length must be within MAXOBJIDSIZE, and the pointer must be present unless the length is
  // 0.
  return oid && oid->len <= MAXOBJIDSIZE && (oid->len == 0 || oid->ptr);
}

}  // namespace

extern "C" {

SNMPAPI_STATUS WINAPI SnmpStrToOid(LPCSTR string, smiLPOID dstOID) {
  if (!string || !dstOID) return FailWith(SNMPAPI_OID_INVALID);
  auto oid = ParseDottedOid(string);
  if (!oid || !platform::snmp::IsEncodableOid(*oid)) return FailWith(SNMPAPI_OID_INVALID);
  smiOID out{};
  if (!OidToDescriptor(*oid, out)) return FailWith(SNMPAPI_ALLOC_ERROR);
  *dstOID = out;
  // Returns the component count; the caller frees the array with SnmpFreeDescriptor.
  return out.len;
}

SNMPAPI_STATUS WINAPI SnmpOidCopy(smiLPOID srcOID, smiLPOID dstOID) {
  // An empty source fails even though its descriptor is otherwise valid.
  if (!IsValidDescriptor(srcOID) || srcOID->len == 0 || !dstOID) return FailWith(SNMPAPI_OID_INVALID);
  smiOID out{};
  if (!OidToDescriptor(OidFromDescriptor(*srcOID), out)) return FailWith(SNMPAPI_ALLOC_ERROR);
  *dstOID = out;
  return out.len;
}

SNMPAPI_STATUS WINAPI SnmpOidCompare(smiLPCOID xOID, smiLPCOID yOID, smiUINT32 maxlen, smiLPINT result) {
  if (maxlen > MAXOBJIDSIZE) return FailWith(SNMPAPI_SIZE_INVALID);
  if (!IsValidDescriptor(xOID) || !IsValidDescriptor(yOID) || !result) return FailWith(SNMPAPI_OID_INVALID);
  // maxlen 0 compares every component; otherwise only the first maxlen. For x = 1.3.6 and y = 1.3,
  // maxlen 0 reaches i = 2, where y has ended, so the result is 1; with maxlen 2 the result is 0.
  const smiUINT32 count = maxlen == 0 ? std::max(xOID->len, yOID->len) : maxlen;
  int order = 0;
  for (smiUINT32 i = 0; i < count && order == 0; ++i) {
    const bool x_ended = i >= xOID->len;
    const bool y_ended = i >= yOID->len;
    if (x_ended || y_ended) {
      // When one OID ends first, the shorter one is a prefix and sorts first.
      order = x_ended == y_ended ? 0 : x_ended ? -1 : 1;
      break;
    }
    if (xOID->ptr[i] != yOID->ptr[i]) order = xOID->ptr[i] < yOID->ptr[i] ? -1 : 1;
  }
  *result = order;
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpFreeDescriptor(smiUINT32 syntax, smiLPOPAQUE descriptor) {
  switch (syntax) {
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_BITS:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_IPADDR:
    case SNMP_SYNTAX_NSAPADDR:
    case SNMP_SYNTAX_OID:
      break;
    default:
      return FailWith(SNMPAPI_SYNTAX_INVALID);
  }
  // The syntax is checked before the pointer, so a bad syntax reports SYNTAX_INVALID even for a
  // null descriptor.
  if (!descriptor) return FailWith(SNMPAPI_NOOP);
  FreeDescriptor(descriptor->ptr);
  // Length and pointer are cleared, so freeing again frees only a null pointer.
  descriptor->ptr = nullptr;
  descriptor->len = 0;
  return SNMPAPI_SUCCESS;
}

}  // extern "C"
