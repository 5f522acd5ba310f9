// SnmpSession: the session behind a handle of SNMPOpenA/W. It owns a hidden
// notification window on the thread that opened it, WinSNMP's session,
// entities and context, and the values of the last request.
//
// A request sends one PDU and pumps the window's messages until its answer
// (WM_USER+2, posted once the answer is taken in), its response-wait timer,
// or the end of the loop. Only the window's own messages are taken, so other
// windows of the thread wait. One request at a time: a request made from a
// message during the wait is refused as busy and leaves the running one
// alone.
//
// Request ids come from a counter of the session, from 1 up: a fresh
// session's get is request 1 and its walk 1, 2, 3 and on, and an answer
// to any earlier request of the session, being of another id, never counts
// for a later one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/snmp/winsnmp.h"
#include "platform/user/window_types.h"

namespace sorvald {

// The messages of the window: WinSNMP's notification, and the session's own
// word that the answer was taken in.
inline constexpr UINT kNotifyMessage = 0x0400 + 1;
inline constexpr UINT kAnswerTakenMessage = 0x0400 + 2;
inline constexpr UINT_PTR kResponseTimer = 0x534E4D50;
inline constexpr char16_t kWindowClass[] = u"Norvane SNMP Manager Class";
inline constexpr char16_t kWindowTitle[] = u"Norvane SNMP Manager";

enum class RequestKind : std::int32_t { kGet = 0, kGetNext = 1, kWalk = 6, kIdle = 7 };

class SnmpSession {
 public:
  SnmpSession();
  ~SnmpSession();
  SnmpSession(const SnmpSession&) = delete;
  SnmpSession& operator=(const SnmpSession&) = delete;

  // Opens the session to `agent` with SNMP version 1 or 2 (2c); `community`
  // may be null. On failure the session is cleaned up.
  HRESULT Open(int version, const char* agent, const char* community);
  // Releases everything the session holds: back to the state after creation.
  void CleanUp();

  // A get (GET) or get-next (GETNEXT) of the OID text: the first value
  // received, valid until the next request or the clean-up.
  HRESULT Get(const char* oid_text, const smiVALUE** value);
  HRESULT GetNext(const char* oid_text, const smiVALUE** value);
  // The values of the subtree under the root OID text, in order.
  HRESULT WalkSubTree(const char* root_text, const smiVALUE** values, int* count);

  // The stored settings (hundredths of a second, counts, milliseconds); the
  // first two reach an open session's entities at once.
  void SetTimeOut(int hundredths);
  void SetRetryCount(int count);
  void SetResponseWait(int milliseconds) { response_wait_ms_ = milliseconds; }

  static LRESULT CALLBACK NotifyWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  HRESULT Request(smiINT pdu_type, RequestKind kind, const char* oid_text, const smiVALUE** value);
  // Steps common to requests and the walk: refuses a busy session, drops the
  // previous results, marks busy and reads the OID text into request_oid_.
  HRESULT BeginRequest(RequestKind kind, const char* oid_text);
  void EndRequest();
  HRESULT Send(smiINT pdu_type, const smiOID& oid, smiINT32 request_id);
  HRESULT WaitForResponse();
  void OnNotify();
  void OnResponse(HSNMP_ENTITY source, HSNMP_ENTITY destination, HSNMP_CONTEXT context, smiINT32 request_id,
                  smiINT error_status, smiINT error_index, HSNMP_VBL bindings);
  void OnTimeout(HSNMP_ENTITY source, HSNMP_ENTITY destination, HSNMP_CONTEXT context, smiINT32 request_id);
  // In a walk: whether a binding ends it (and is not kept).
  bool EndsWalk(const smiOID& oid, const smiVALUE& value) const;
  HRESULT WinSnmpError();
  void DropResults();
  HRESULT CreateWindowAndClass();
  void DestroyWindowAndClass();

  // The record, in the order of its fields.
  std::string agent_;
  std::string community_;
  bool sockets_started_ = false;
  bool winsnmp_started_ = false;
  bool busy_ = false;
  smiOID request_oid_{0, nullptr};
  RequestKind kind_ = RequestKind::kIdle;
  bool walk_done_ = false;
  std::vector<smiOID> result_oids_;
  std::vector<smiVALUE> result_values_;
  int local_timeout_ = 100;
  int agent_timeout_ = 100;
  int local_retries_ = 5;
  int agent_retries_ = 5;
  int response_wait_ms_ = 1000;
  HSNMP_SESSION snmp_session_ = nullptr;
  HSNMP_ENTITY agent_entity_ = nullptr;
  HSNMP_ENTITY local_entity_ = nullptr;
  HSNMP_CONTEXT context_ = nullptr;
  HWND window_ = nullptr;
  smiINT32 request_id_ = 0;
  smiUINT32 last_error_ = 0;
  smiINT error_status_ = 0;
  smiINT error_index_ = 0;

  // Ours: the next request id, the class atom, the OID the running walk
  // step asked after, and whether the running wait ended by WinSNMP's
  // time-out rather than an answer.
  smiINT32 next_request_id_ = 1;
  ATOM window_class_ = 0;
  std::vector<smiUINT32> step_oid_;
  bool timed_out_ = false;
};

}  // namespace sorvald
