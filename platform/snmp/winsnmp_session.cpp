// Sessions, sending and receiving: SnmpOpen, SnmpClose, SnmpSendMsg,
// SnmpRecvMsg.
#include "platform/snmp/winsnmp.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "winsnmp_application.h"

using namespace platform::snmp::internal;
namespace snmp = platform::snmp;

namespace {

bool IsException(std::uint8_t syntax) {
  return syntax == snmp::kSyntaxNoSuchObject || syntax == snmp::kSyntaxNoSuchInstance ||
         syntax == snmp::kSyntaxEndOfMibView;
}

// Version 1 cannot carry the exceptions or 64-bit counters.
bool FitsVersion(const snmp::Pdu& pdu, std::int32_t version) {
  if (version != snmp::kVersion1) return true;
  for (const snmp::VarBind& binding : pdu.bindings) {
    if (IsException(binding.value.syntax) || binding.value.syntax == snmp::kSyntaxCounter64) return false;
  }
  return true;
}

}  // namespace

extern "C" {

HSNMP_SESSION WINAPI SnmpOpen(HWND hWnd, UINT wMsg) {
  Application& app = TheApplication();
  {
    std::lock_guard lock(app.mutex);
    if (app.start_ups == 0) return (app.Fail(0, SNMPAPI_NOT_INITIALIZED), nullptr);
  }
  if (!IsWindow(hWnd)) return (SetThreadError(SNMPAPI_HWND_INVALID), nullptr);
  auto transport = Transport::Open([hWnd, wMsg] { PostMessageW(hWnd, wMsg, 0, 0); });
  if (!transport) return (SetThreadError(SNMPAPI_TL_RESOURCE_ERROR), nullptr);

  std::unique_lock lock(app.mutex);
  if (app.start_ups == 0) {
    lock.unlock();
    transport.reset();
    return (SetThreadError(SNMPAPI_NOT_INITIALIZED), nullptr);
  }
  const HandleId handle = app.NewHandle();
  SessionObject& session = app.sessions[handle];
  session.window = hWnd;
  session.message = wMsg;
  session.transport = std::move(transport);
  return HandleOf<HSNMP_SESSION>(handle);
}

SNMPAPI_STATUS WINAPI SnmpClose(HSNMP_SESSION session) {
  Application& app = TheApplication();
  std::unique_ptr<Transport> transport;
  {
    std::lock_guard lock(app.mutex);
    if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
    if (!app.sessions.contains(IdOf(session))) return app.Fail(0, SNMPAPI_SESSION_INVALID);
    transport = app.RemoveSession(IdOf(session));
  }
  // The session's thread stops here, outside the lock.
  transport.reset();
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY srcEntity, HSNMP_ENTITY dstEntity,
                                  HSNMP_CONTEXT context, HSNMP_PDU PDU) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  const HandleId id = IdOf(session);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto session_it = app.sessions.find(id);
  if (session_it == app.sessions.end()) return app.Fail(0, SNMPAPI_SESSION_INVALID);
  auto source = app.entities.find(IdOf(srcEntity));
  auto destination = app.entities.find(IdOf(dstEntity));
  if (source == app.entities.end() || source->second.session != id || destination == app.entities.end() ||
      destination->second.session != id) {
    return app.Fail(id, SNMPAPI_ENTITY_INVALID);
  }
  auto context_it = app.contexts.find(IdOf(context));
  if (context_it == app.contexts.end() || context_it->second.session != id) {
    return app.Fail(id, SNMPAPI_CONTEXT_INVALID);
  }
  auto pdu = app.pdus.find(IdOf(PDU));
  if (pdu == app.pdus.end() || pdu->second.session != id ||
      (pdu->second.pdu.type != snmp::kPduGet && pdu->second.pdu.type != snmp::kPduGetNext)) {
    return app.Fail(id, SNMPAPI_PDU_INVALID);
  }
  const EntityObject& agent = destination->second;
  if (!FitsVersion(pdu->second.pdu, agent.version)) return app.Fail(id, SNMPAPI_SYNTAX_INVALID);

  Request request;
  request.agent = agent.address;
  request.message = snmp::Message{agent.version, context_it->second.community, pdu->second.pdu};
  request.timeout_cs = agent.timeout_cs;
  request.retries = agent.retries;
  request.handles = RequestHandles{IdOf(srcEntity), IdOf(dstEntity), IdOf(context)};
  switch (session_it->second.transport->Send(std::move(request))) {
    case Transport::SendResult::kSent:
      break;
    case Transport::SendResult::kTooBig:
      return app.Fail(id, SNMPAPI_TL_PDU_TOO_BIG);
    case Transport::SendResult::kUndeliverable:
      return app.Fail(id, SNMPAPI_TL_UNDELIVERABLE);
  }
  // The outstanding request holds its entities and context until its
  // arrival hands them over.
  ++source->second.holds;
  ++destination->second.holds;
  ++context_it->second.holds;
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpRecvMsg(HSNMP_SESSION session, LPHSNMP_ENTITY srcEntity, LPHSNMP_ENTITY dstEntity,
                                  LPHSNMP_CONTEXT context, LPHSNMP_PDU PDU) {
  if (srcEntity) *srcEntity = nullptr;
  if (dstEntity) *dstEntity = nullptr;
  if (context) *context = nullptr;
  if (PDU) *PDU = nullptr;
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  const HandleId id = IdOf(session);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto session_it = app.sessions.find(id);
  if (session_it == app.sessions.end()) return app.Fail(0, SNMPAPI_SESSION_INVALID);
  auto arrival = session_it->second.transport->Take();
  if (!arrival) return app.Fail(id, SNMPAPI_NOOP);

  // The arrival's holds become the caller's; an output not asked for
  // releases its hold at once.
  const RequestHandles& handles = arrival->handles;
  if (srcEntity) {
    *srcEntity = HandleOf<HSNMP_ENTITY>(handles.destination);
  } else {
    app.ReleaseEntity(handles.destination);
  }
  if (dstEntity) {
    *dstEntity = HandleOf<HSNMP_ENTITY>(handles.source);
  } else {
    app.ReleaseEntity(handles.source);
  }
  if (context) {
    *context = HandleOf<HSNMP_CONTEXT>(handles.context);
  } else {
    app.ReleaseContext(handles.context);
  }
  if (PDU) {
    const HandleId handle = app.NewHandle();
    app.pdus.emplace(handle, PduObject{id, std::move(arrival->pdu)});
    *PDU = HandleOf<HSNMP_PDU>(handle);
  }
  if (arrival->timed_out) return app.Fail(id, SNMPAPI_TL_TIMEOUT);
  return SNMPAPI_SUCCESS;
}

}  // extern "C"
