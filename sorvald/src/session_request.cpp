// Requests, the wait for their answers, and the subtree walk.
#include "platform/snmp/mgmtapi.h"
#include "platform/snmp/snmp_util.h"
#include "platform/user/message_queue.h"
#include "platform/user/timer.h"
#include "platform/user/window_messages.h"
#include "session_status.h"
#include "snmp_session.h"

namespace sorvald {

HRESULT SnmpSession::BeginRequest(RequestKind kind, const char* oid_text) {
  // NB: busy is checked before anything is dropped, so that a request made
  // from a message during a walk leaves the walk's results alone.
  if (busy_) return kSessionBusy;
  DropResults();
  walk_done_ = false;
  busy_ = true;
  kind_ = kind;

  // Dotted numbers first, then a MIB name.
  if (SnmpStrToOid(oid_text, &request_oid_) != SNMPAPI_FAILURE) return S_OK;
  AsnObjectIdentifier named{0, nullptr};
  if (SnmpMgrStrToOid(const_cast<LPSTR>(oid_text), &named)) {
    smiOID copied_from{named.idLength, named.ids};
    const bool copied = SnmpOidCopy(&copied_from, &request_oid_) != SNMPAPI_FAILURE;
    SnmpUtilMemFree(named.ids);
    if (copied) return S_OK;
  }
  const HRESULT error = WinSnmpError();
  EndRequest();
  return error;
}

void SnmpSession::EndRequest() {
  SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&request_oid_));
  kind_ = RequestKind::kIdle;
  busy_ = false;
}

HRESULT SnmpSession::Request(smiINT pdu_type, RequestKind kind, const char* oid_text, const smiVALUE** value) {
  HRESULT result = BeginRequest(kind, oid_text);
  if (result != S_OK) return result;
  result = Send(pdu_type, request_oid_, next_request_id_++);
  if (result == S_OK) result = WaitForResponse();
  if (result == S_OK) {
    if (result_values_.empty()) {
      result = E_FAIL;
    } else {
      *value = &result_values_.front();
    }
  }
  EndRequest();
  return result;
}

HRESULT SnmpSession::Get(const char* oid_text, const smiVALUE** value) {
  return Request(SNMP_PDU_GET, RequestKind::kGet, oid_text, value);
}

HRESULT SnmpSession::GetNext(const char* oid_text, const smiVALUE** value) {
  return Request(SNMP_PDU_GETNEXT, RequestKind::kGetNext, oid_text, value);
}

HRESULT SnmpSession::Send(smiINT pdu_type, const smiOID& oid, smiINT32 request_id) {
  // The binding carries the OID and an empty (NULL) value.
  HSNMP_VBL bindings = SnmpCreateVbl(snmp_session_, &oid, nullptr);
  if (!bindings) return WinSnmpError();
  HSNMP_PDU pdu = SnmpCreatePdu(snmp_session_, pdu_type, request_id, 0, 0, bindings);
  HRESULT result = S_OK;
  request_id_ = request_id;
  timed_out_ = false;
  if (!pdu || SnmpSendMsg(snmp_session_, local_entity_, agent_entity_, context_, pdu) != SNMPAPI_SUCCESS) {
    result = WinSnmpError();
  }
  SnmpFreeVbl(bindings);
  if (pdu) SnmpFreePdu(pdu);
  return result;
}

HRESULT SnmpSession::WaitForResponse() {
  if (response_wait_ms_ > 0) SetTimer(window_, kResponseTimer, static_cast<UINT>(response_wait_ms_), nullptr);
  MSG message{};
  BOOL got = FALSE;
  while ((got = GetMessageW(&message, window_, 0, 0)) > 0) {
    if (message.message == kAnswerTakenMessage) {
      // NB: the timer goes with the wait; left running it would end a later
      // wait that has none of its own.
      KillTimer(window_, kResponseTimer);
      return timed_out_ ? kUnexpected : S_OK;
    }
    if (message.message == WM_TIMER && message.wParam == kResponseTimer) {
      KillTimer(window_, kResponseTimer);
      return kUnexpected;
    }
    if (message.message == WM_DESTROY) KillTimer(window_, kResponseTimer);
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(window_, kResponseTimer);
  // The quit request belongs to the thread's own loop: it is put back for it.
  if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
  return kUnexpected;
}

HRESULT SnmpSession::WalkSubTree(const char* root_text, const smiVALUE** values, int* count) {
  HRESULT result = BeginRequest(RequestKind::kWalk, root_text);
  if (result != S_OK) return result;
  for (;;) {
    // Each step asks after the last value kept, the root while there is none.
    const smiOID& start = result_oids_.empty() ? request_oid_ : result_oids_.back();
    step_oid_.assign(start.ptr, start.ptr + start.len);
    const std::size_t kept_before = result_values_.size();
    result = Send(SNMP_PDU_GETNEXT, start, next_request_id_++);
    if (result == S_OK) result = WaitForResponse();
    if (result != S_OK) break;
    if (walk_done_) {
      if (result_values_.empty()) {
        result = E_FAIL;
      } else {
        *values = result_values_.data();
        *count = static_cast<int>(result_values_.size());
      }
      break;
    }
    if (result_values_.size() == kept_before) {
      result = E_FAIL;
      break;
    }
  }
  EndRequest();
  return result;
}

}  // namespace sorvald
