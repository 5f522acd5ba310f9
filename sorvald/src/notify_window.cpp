// The notification procedure of the session's window and the matching of
// answers.
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "snmp_session.h"

namespace sorvald {
namespace {

bool IsException(smiUINT32 syntax) {
  return syntax == SNMP_SYNTAX_NOSUCHOBJECT || syntax == SNMP_SYNTAX_NOSUCHINSTANCE ||
         syntax == SNMP_SYNTAX_ENDOFMIBVIEW;
}

void FreeValue(smiVALUE& value) {
  switch (value.syntax) {
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_BITS:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_IPADDR:
    case SNMP_SYNTAX_NSAPADDR:
    case SNMP_SYNTAX_OID:
      SnmpFreeDescriptor(value.syntax, &value.value.string);
      break;
    default:
      break;
  }
}

}  // namespace

LRESULT CALLBACK SnmpSession::NotifyWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kNotifyMessage) return DefWindowProcW(hwnd, message, wparam, lparam);
  auto* session = reinterpret_cast<SnmpSession*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // No exception leaves a window procedure; one that runs out of memory
  // taking the answer in leaves the wait to its timer.
  try {
    if (session) session->OnNotify();
  } catch (...) {
  }
  return 0;
}

void SnmpSession::OnNotify() {
  HSNMP_ENTITY source = nullptr, destination = nullptr;
  HSNMP_CONTEXT context = nullptr;
  HSNMP_PDU pdu = nullptr;
  const SNMPAPI_STATUS received = SnmpRecvMsg(snmp_session_, &source, &destination, &context, &pdu);
  // A request that ran out of WinSNMP's retries comes back as a failed
  // receive with the request's own PDU.
  const bool timed_out = received != SNMPAPI_SUCCESS && SnmpGetLastError(snmp_session_) == SNMPAPI_TL_TIMEOUT;
  if (pdu && (received == SNMPAPI_SUCCESS || timed_out)) {
    smiINT type = 0, error_status = 0, error_index = 0;
    smiINT32 request_id = 0;
    HSNMP_VBL bindings = nullptr;
    if (SnmpGetPduData(pdu, &type, &request_id, &error_status, &error_index, &bindings) == SNMPAPI_SUCCESS) {
      if (timed_out) {
        OnTimeout(source, destination, context, request_id);
      } else if (type == SNMP_PDU_RESPONSE) {
        OnResponse(source, destination, context, request_id, error_status, error_index, bindings);
      } else if (type == SNMP_PDU_TRAP) {
        // A trap names its sender and is dropped.
        char sender[64];
        SnmpEntityToStr(source, sizeof(sender), sender);
      }
      if (bindings) SnmpFreeVbl(bindings);
    }
  }
  if (source) SnmpFreeEntity(source);
  if (destination) SnmpFreeEntity(destination);
  if (context) SnmpFreeContext(context);
  if (pdu) SnmpFreePdu(pdu);
}

bool SnmpSession::EndsWalk(const smiOID& oid, const smiVALUE& value) const {
  // Outside the subtree, or the root itself.
  smiINT order = 0;
  if (oid.len <= request_oid_.len || SnmpOidCompare(&oid, &request_oid_, request_oid_.len, &order) != SNMPAPI_SUCCESS ||
      order != 0) {
    return true;
  }
  // An agent that has nothing more says so with an exception value; one
  // whose next OID does not follow the one asked after would walk forever.
  if (IsException(value.syntax)) return true;
  const smiOID asked{static_cast<smiUINT32>(step_oid_.size()), const_cast<smiUINT32*>(step_oid_.data())};
  return SnmpOidCompare(&oid, &asked, 0, &order) != SNMPAPI_SUCCESS || order <= 0;
}

void SnmpSession::OnResponse(HSNMP_ENTITY source, HSNMP_ENTITY destination, HSNMP_CONTEXT context,
                             smiINT32 request_id, smiINT error_status, smiINT error_index, HSNMP_VBL bindings) {
  // Only the answer of the pending request counts; any other leaves the
  // wait running.
  if (!busy_ || request_id != request_id_ || context != context_ || source != agent_entity_ ||
      destination != local_entity_) {
    return;
  }
  error_status_ = error_status;
  error_index_ = error_index;
  const SNMPAPI_STATUS count = SnmpCountVbl(bindings);
  if (count == 0) {
    // NB: an answer without bindings still ends the wait (the request then
    // fails), so that a wait without a timer never outlives it.
    last_error_ = SnmpGetLastError(snmp_session_);
  } else if (kind_ == RequestKind::kWalk && error_status != 0) {
    // An error status ends a walk: version 1 agents answer noSuchName past
    // the end of their view.
    walk_done_ = true;
  } else {
    result_oids_.reserve(result_oids_.size() + count);
    result_values_.reserve(result_values_.size() + count);
    for (smiUINT32 index = 1; index <= count; ++index) {
      smiOID oid{0, nullptr};
      smiVALUE value{};
      if (SnmpGetVb(bindings, index, &oid, &value) != SNMPAPI_SUCCESS) {
        last_error_ = SnmpGetLastError(snmp_session_);
        break;
      }
      if (kind_ == RequestKind::kWalk && EndsWalk(oid, value)) {
        walk_done_ = true;
        SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&oid));
        FreeValue(value);
        break;
      }
      result_oids_.push_back(oid);
      result_values_.push_back(value);
    }
  }
  PostMessageW(window_, kAnswerTakenMessage, 0, 0);
}

void SnmpSession::OnTimeout(HSNMP_ENTITY source, HSNMP_ENTITY destination, HSNMP_CONTEXT context,
                            smiINT32 request_id) {
  // WinSNMP gave up on the pending request: its wait ends without an answer.
  if (!busy_ || request_id != request_id_ || context != context_ || source != agent_entity_ ||
      destination != local_entity_) {
    return;
  }
  last_error_ = SNMPAPI_TL_TIMEOUT;
  timed_out_ = true;
  PostMessageW(window_, kAnswerTakenMessage, 0, 0);
}

}  // namespace sorvald
