// The device's SNMP agent: its system group (RFC 3418) and the answers an
// agent gives to GET and GETNEXT in versions 1 and 2c (RFC 1157, RFC 3416).
//
//   sysDescr.0     the fixture's sys_descr
//   sysObjectID.0  0.0 (no product identifier of its own)
//   sysUpTime.0    hundredths of a second since the simulator started
//   sysContact.0, sysName.0, sysLocation.0   empty texts
//   sysServices.0  72 (application and end-to-end services)
//
// A request of another community gets no answer, as from a real agent.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/snmp_message.h"

namespace devsim {

using SnmpMib = std::map<platform::snmp::Oid, platform::snmp::Value>;

// The system group with the given description and up time.
SnmpMib SystemGroup(std::string_view sys_descr, std::uint32_t up_time_cs);

// The answer to `request`: each binding's object (GET) or the next one
// after it (GETNEXT); a missing one is noSuchName for the whole request in
// version 1 (its bindings sent back as they came, error-index the first
// missing one) and noSuchObject / endOfMibView in its binding in version
// 2c. nullopt for another community or a PDU that is no request.
std::optional<platform::snmp::Message> AnswerSnmpRequest(const platform::snmp::Message& request, const SnmpMib& mib,
                                                         std::string_view community);

}  // namespace devsim
