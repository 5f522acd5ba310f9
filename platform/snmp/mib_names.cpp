// SnmpMgrStrToOid: OIDs written with the MIB names of the tree down to mib-2
// and of its system group (RFC 1155, RFC 3418).
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/snmp/mgmtapi.h"
#include "platform/snmp/snmp_message.h"

namespace {

// A name under its parent, the parent given as its full OID in dotted form
// ("" for the root).
struct MibName {
  std::string_view parent;
  std::string_view name;
  std::uint32_t number;
};

constexpr MibName kMibNames[] = {
    {"", "iso", 1},
    {"1", "org", 3},
    {"1.3", "dod", 6},
    {"1.3.6", "internet", 1},
    {"1.3.6.1", "directory", 1},
    {"1.3.6.1", "mgmt", 2},
    {"1.3.6.1", "experimental", 3},
    {"1.3.6.1", "private", 4},
    {"1.3.6.1.4", "enterprises", 1},
    {"1.3.6.1.2", "mib-2", 1},
    {"1.3.6.1.2.1", "system", 1},
    {"1.3.6.1.2.1.1", "sysDescr", 1},
    {"1.3.6.1.2.1.1", "sysObjectID", 2},
    {"1.3.6.1.2.1.1", "sysUpTime", 3},
    {"1.3.6.1.2.1.1", "sysContact", 4},
    {"1.3.6.1.2.1.1", "sysName", 5},
    {"1.3.6.1.2.1.1", "sysLocation", 6},
    {"1.3.6.1.2.1.1", "sysServices", 7},
    {"1.3.6.1.2.1.1", "sysORLastChange", 8},
    {"1.3.6.1.2.1.1", "sysORTable", 9},
};

// Names not written from the root are read under mib-2.
constexpr std::uint32_t kMib2[] = {1, 3, 6, 1, 2, 1};

std::optional<std::uint32_t> LabelNumber(std::string_view label, const std::vector<std::uint32_t>& parent) {
  if (label.front() >= '0' && label.front() <= '9') {
    std::uint32_t number = 0;
    const auto [end, status] = std::from_chars(label.data(), label.data() + label.size(), number);
    if (status != std::errc() || end != label.data() + label.size()) return std::nullopt;
    return number;
  }
  const std::string parent_text = platform::snmp::OidToText(parent);
  for (const MibName& entry : kMibNames) {
    if (entry.parent == parent_text && entry.name == label) return entry.number;
  }
  return std::nullopt;
}

}  // namespace

extern "C" {

BOOL WINAPI SnmpMgrStrToOid(LPSTR string, AsnObjectIdentifier* oid) {
  if (!string || !oid) return FALSE;
  std::string_view text(string);
  std::vector<std::uint32_t> components;
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
  } else {
    components.assign(std::begin(kMib2), std::end(kMib2));
  }
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view label = text.substr(0, dot);
    if (label.empty()) return FALSE;
    auto number = LabelNumber(label, components);
    if (!number) return FALSE;
    components.push_back(*number);
    if (components.size() > platform::snmp::kMaxOidComponents) return FALSE;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(static_cast<UINT>(components.size() * sizeof(UINT))));
  if (!ids) return FALSE;
  std::memcpy(ids, components.data(), components.size() * sizeof(UINT));
  oid->idLength = static_cast<UINT>(components.size());
  oid->ids = ids;
  return TRUE;
}

}  // extern "C"
