// The session's record, opening and clean-up.
#include "snmp_session.h"

#include "platform/kernel/module.h"
#include "platform/shell/os_version.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/winsock/winsock.h"
#include "session_status.h"

namespace sorvald {
namespace {

// The manager's own entity: WinSNMP sends from its socket whatever this
// names, but the answer's destination is matched against it.
constexpr char kLocalAddress[] = "127.0.0.1";

int module_marker = 0;  // an address inside this library, for its module

// Class registration and window creation use the module that contains module_marker, which is the
// library's own instance even when it is loaded at run time.
HINSTANCE OwnModule() { return platform::GetModuleOfAddress(&module_marker); }

// The syntaxes whose values carry a descriptor that WinSNMP allocated.
bool HasDescriptor(smiUINT32 syntax) {
  // DropResults frees a value's descriptor only for these syntaxes, so number values are never
  // passed to SnmpFreeDescriptor.
  return syntax == SNMP_SYNTAX_OCTETS || syntax == SNMP_SYNTAX_BITS || syntax == SNMP_SYNTAX_OPAQUE ||
         syntax == SNMP_SYNTAX_IPADDR || syntax == SNMP_SYNTAX_NSAPADDR || syntax == SNMP_SYNTAX_OID;
}

}  // namespace

SnmpSession::SnmpSession() = default;

SnmpSession::~SnmpSession() { CleanUp(); }

// An error of 0 becomes SNMPAPI_OTHER_ERROR, so a failed WinSNMP call never turns into S_OK.
// HresultFromWin32 keeps the low 16 bits under 0x80070000.
HRESULT SnmpSession::WinSnmpError() {
  last_error_ = SnmpGetLastError(snmp_session_);
  return HresultFromWin32(last_error_ == 0 ? SNMPAPI_OTHER_ERROR : last_error_);
}

HRESULT SnmpSession::Open(int version, const char* agent, const char* community) {
  // The first CleanUp lets a session object be opened again from a clean state.
  CleanUp();
  HRESULT result = S_OK;
  // Any failure below cleans up what was made before it.
  auto fail = [this](HRESULT error) {
    CleanUp();
    return error;
  };

  OSVERSIONINFOW os{};
  os.dwOSVersionInfoSize = sizeof(os);
  // Only the NT platform with major version 5 or above passes, so major version 4 fails here.
  if (!GetVersionExW(&os) || os.dwPlatformId != VER_PLATFORM_WIN32_NT || os.dwMajorVersion <= 4) {
    return fail(kNotNtAboveFour);
  }
  WSADATA sockets{};
  if (const int error = WSAStartup(MAKEWORD(2, 2), &sockets); error != 0) {
    return fail(HresultFromWin32(static_cast<DWORD>(error)));
  }
  // Set only after a successful WSAStartup, so CleanUp calls WSACleanup once for each start-up
  // that actually happened.
  sockets_started_ = true;
  smiUINT32 major = 0, minor = 0, level = 0, translate = 0, retransmit = 0;
  if (SnmpStartup(&major, &minor, &level, &translate, &retransmit) != SNMPAPI_SUCCESS) {
    return fail(WinSnmpError());
  }
  winsnmp_started_ = true;
  // A bad version is detected only after both start-ups, and fail then undoes them.
  if (version != 1 && version != 2) return fail(E_INVALIDARG);
  if (SnmpSetTranslateMode(version == 1 ? SNMPAPI_UNTRANSLATED_V1 : SNMPAPI_UNTRANSLATED_V2) != SNMPAPI_SUCCESS) {
    return fail(WinSnmpError());
  }
  if ((result = CreateWindowAndClass()) != S_OK) return fail(result);

  if (!agent || !*agent) return fail(E_INVALIDARG);
  agent_ = agent;
  // WinSNMP posts kNotifyMessage to this window, where NotifyWndProc takes answers in. The window
  // must therefore exist before the session opens.
  snmp_session_ = SnmpOpen(window_, kNotifyMessage);
  if (!snmp_session_) return fail(WinSnmpError());
  agent_entity_ = SnmpStrToEntity(snmp_session_, agent);
  // The entities take the stored timeouts and retry counts, which SetTimeOut and SetRetryCount
  // also update.
  if (!agent_entity_ || SnmpSetTimeout(agent_entity_, static_cast<smiTIMETICKS>(agent_timeout_)) != SNMPAPI_SUCCESS ||
      SnmpSetRetry(agent_entity_, static_cast<smiUINT32>(agent_retries_)) != SNMPAPI_SUCCESS) {
    return fail(WinSnmpError());
  }
  local_entity_ = SnmpStrToEntity(snmp_session_, kLocalAddress);
  if (!local_entity_ || SnmpSetTimeout(local_entity_, static_cast<smiTIMETICKS>(local_timeout_)) != SNMPAPI_SUCCESS ||
      SnmpSetRetry(local_entity_, static_cast<smiUINT32>(local_retries_)) != SNMPAPI_SUCCESS) {
    return fail(WinSnmpError());
  }
  if (community) {
    community_ = community;
    // The octets point into community_, the session's own copy, and their length leaves out the
    // terminator.
    smiOCTETS octets{static_cast<smiUINT32>(community_.size()),
                     reinterpret_cast<smiLPBYTE>(const_cast<char*>(community_.data()))};
    context_ = SnmpStrToContext(snmp_session_, &octets);
    if (!context_) return fail(WinSnmpError());
  }
  return S_OK;
}

HRESULT SnmpSession::CreateWindowAndClass() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = NotifyWndProc;
  window_class.hInstance = OwnModule();
  window_class.lpszClassName = kWindowClass;
  // NB: a second session of the process finds the class taken and fails
  // here, so one session is open at a time.
  window_class_ = RegisterClassW(&window_class);
  if (!window_class_) return E_FAIL;
  window_ = CreateWindowExW(0, kWindowClass, kWindowTitle, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, OwnModule(),
                            nullptr);
  if (!window_) return E_FAIL;
  // NotifyWndProc reads the session back from this slot.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return S_OK;
}

void SnmpSession::DestroyWindowAndClass() {
  if (window_) {
    // The slot is cleared before DestroyWindow, so a notification that arrives during destruction
    // finds no session and is skipped.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (window_class_) {
    // Unregistering frees the class name, so the next session's RegisterClassW can succeed.
    UnregisterClassW(kWindowClass, OwnModule());
    window_class_ = 0;
  }
}

void SnmpSession::CleanUp() {
  agent_.clear();
  community_.clear();
  kind_ = RequestKind::kIdle;
  walk_done_ = false;
  SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&request_oid_));
  // The window goes first, and WinSNMP and the sockets are ended only after it. Each step is
  // guarded by a flag or handle that it resets, so CleanUp can run repeatedly.
  DestroyWindowAndClass();
  if (winsnmp_started_) {
    SnmpCleanup();
    winsnmp_started_ = false;
  }
  if (sockets_started_) {
    WSACleanup();
    sockets_started_ = false;
  }
  // After the last clean-up WinSNMP has already let these go; freeing them
  // then fails harmlessly.
  if (context_) SnmpFreeContext(context_);
  if (agent_entity_) SnmpFreeEntity(agent_entity_);
  if (local_entity_) SnmpFreeEntity(local_entity_);
  if (snmp_session_) SnmpClose(snmp_session_);
  context_ = nullptr;
  agent_entity_ = nullptr;
  local_entity_ = nullptr;
  snmp_session_ = nullptr;
  DropResults();
  busy_ = false;
}

void SnmpSession::DropResults() {
  // A value pointer that Get handed out points into result_values_ and is no longer valid after
  // this call.
  for (smiOID& oid : result_oids_) SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&oid));
  for (smiVALUE& value : result_values_) {
    if (HasDescriptor(value.syntax)) SnmpFreeDescriptor(value.syntax, &value.value.string);
  }
  result_oids_.clear();
  result_values_.clear();
}

void SnmpSession::SetTimeOut(int hundredths) {
  // Agent and local entities always share one timeout; the stored value serves the next Open,
  // while open entities take it at once.
  local_timeout_ = agent_timeout_ = hundredths;
  if (agent_entity_) SnmpSetTimeout(agent_entity_, static_cast<smiTIMETICKS>(hundredths));
  if (local_entity_) SnmpSetTimeout(local_entity_, static_cast<smiTIMETICKS>(hundredths));
}

void SnmpSession::SetRetryCount(int count) {
  local_retries_ = agent_retries_ = count;
  if (agent_entity_) SnmpSetRetry(agent_entity_, static_cast<smiUINT32>(count));
  if (local_entity_) SnmpSetRetry(local_entity_, static_cast<smiUINT32>(count));
}

}  // namespace sorvald
