// The system group and the agent's answers.
#include "snmp_agent.h"

namespace devsim {

using namespace platform::snmp;

SnmpMib SystemGroup(std::string_view sys_descr, std::uint32_t up_time_cs) {
  const Oid system = {1, 3, 6, 1, 2, 1, 1};
  auto object = [&](std::uint32_t number) {
    Oid oid = system;
    oid.push_back(number);
    oid.push_back(0);
    return oid;
  };
  return SnmpMib{{object(1), Value::Text(sys_descr)},
                 {object(2), Value::ObjectId({0, 0})},
                 {object(3), Value::Unsigned(kSyntaxTimeTicks, up_time_cs)},
                 {object(4), Value::Text("")},
                 {object(5), Value::Text("")},
                 {object(6), Value::Text("")},
                 {object(7), Value::Integer(72)}};
}

std::optional<Message> AnswerSnmpRequest(const Message& request, const SnmpMib& mib, std::string_view community) {
  if (request.community != community) return std::nullopt;
  const std::uint8_t type = request.pdu.type;
  if (type != kPduGet && type != kPduGetNext) return std::nullopt;
  Message answer{request.version, request.community,
                 Pdu{kPduResponse, request.pdu.request_id, kErrorNoError, 0, {}}};
  for (std::size_t i = 0; i < request.pdu.bindings.size(); ++i) {
    const Oid& name = request.pdu.bindings[i].name;
    const auto found = type == kPduGet ? mib.find(name) : mib.upper_bound(name);
    if (found != mib.end()) {
      answer.pdu.bindings.push_back(VarBind{found->first, found->second});
      continue;
    }
    if (request.version == kVersion1) {
      answer.pdu.error_status = kErrorNoSuchName;
      answer.pdu.error_index = static_cast<std::int32_t>(i + 1);
      answer.pdu.bindings = request.pdu.bindings;
      return answer;
    }
    answer.pdu.bindings.push_back(
        VarBind{name, Value::Empty(type == kPduGet ? kSyntaxNoSuchObject : kSyntaxEndOfMibView)});
  }
  return answer;
}

}  // namespace devsim
