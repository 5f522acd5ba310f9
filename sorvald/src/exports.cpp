// The 16 exports around the session.
#include <optional>
#include <string>

#include "platform/base/code_page.h"
#include "platform/snmp/snmp_util.h"
#include "session_status.h"
#include "snmp_session.h"
#include "sorvald/sorvald.h"
#include "value_tables.h"

// Gives each definition below C linkage and default visibility, so every export keeps its plain
// name in the library's symbol table, where a caller that loads the library binds it by name.
#define SORVALD_EXPORT extern "C" __attribute__((visibility("default")))

namespace sorvald {
namespace {

// The handle is the session pointer itself and is not checked, so any non-null handle passed in
// must come from SNMPOpenA/W and must not have been closed yet.
SnmpSession* SessionOf(HANDLE handle) { return static_cast<SnmpSession*>(handle); }

// The W forms' texts in the ANSI code page; nullopt for a text that does not
// convert (a null text stays null).
struct AnsiText {
  // False only when a non-null text failed to convert. A null text stays ok with no text, so get()
  // gives null and a null community still opens a session without a context.
  bool ok = true;
  std::optional<std::string> text;
  const char* get() const { return text ? text->c_str() : nullptr; }
};

// Example: null gives ok true and a null get(), while a text that WideToAnsi cannot convert gives
// ok false and makes the calling export fail.
AnsiText ToAnsi(LPCWSTR text) {
  AnsiText ansi;
  if (!text) return ansi;
  ansi.text = platform::WideToAnsi(text);
  ansi.ok = ansi.text.has_value();
  return ansi;
}

HANDLE Open(WORD version, const char* agent, const char* community) {
  auto* session = new (std::nothrow) SnmpSession;
  if (!session) return nullptr;
  // On failure, Open has already run CleanUp through its fail lambda. The destructor then runs
  // CleanUp again and finds the started flags and handles already cleared.
  if (session->Open(version, agent, community) != S_OK) {
    delete session;  // cleaned up by the failed open already
    return nullptr;
  }
  return session;
}

// `received` points into the session's own results, which the next request on the session drops.
// HandOutValue therefore fills the caller's record from it before this call returns, and `wide`
// picks WCHAR over char text.
BOOL GetValue(HANDLE handle, const char* oid, SNMPVALUE* value, bool next, bool wide) {
  if (!handle || !oid || !value) return FALSE;
  SnmpSession* session = SessionOf(handle);
  const smiVALUE* received = nullptr;
  const HRESULT result = next ? session->GetNext(oid, &received) : session->Get(oid, &received);
  if (result != S_OK) return FALSE;
  return HandOutValue(*received, wide, *value) ? TRUE : FALSE;
}

BOOL SubTree(HANDLE handle, const char* root, SNMPVALUES* values, bool wide) {
  if (!handle || !root || !values) return FALSE;
  const smiVALUE* received = nullptr;
  int count = 0;
  if (SessionOf(handle)->WalkSubTree(root, &received, &count) != S_OK) return FALSE;
  // On S_OK, WalkSubTree has kept at least one value, so the size is never zero. For example, 3
  // values take 3 * 24 = 72 bytes.
  auto* items = static_cast<SNMPVALUE*>(SnmpUtilMemAlloc(static_cast<UINT>(count * sizeof(SNMPVALUE))));
  if (!items) return FALSE;
  SNMPVALUES out{0, items};
  for (int i = 0; i < count; ++i) {
    if (!HandOutValue(received[i], wide, items[i])) {
      // Half an array is no answer: what was handed out goes back.
      SNMPReleaseValuesA(&out);
      return FALSE;
    }
    // Counted only after the record is filled, so the release above walks just the filled records.
    // If item 2 of 3 fails, count is 2, and items 0 and 1 go back.
    ++out.count;
  }
  *values = out;
  return TRUE;
}

// Runs an export's body; an exception (only an allocation can throw) is
// its failure and never leaves the library.
template <typename Result, typename Body>
Result Guard(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace
}  // namespace sorvald

using namespace sorvald;

SORVALD_EXPORT HANDLE WINAPI SNMPOpenA(WORD wVersion, LPCSTR pszAgent, LPCSTR pszCommunity) {
  return Guard<HANDLE>(nullptr, [&] { return Open(wVersion, pszAgent, pszCommunity); });
}

SORVALD_EXPORT HANDLE WINAPI SNMPOpenW(WORD wVersion, LPCWSTR pszAgent, LPCWSTR pszCommunity) {
  // Both texts are converted first. A failed conversion of either one gives a NULL handle, but a
  // null community passes through as null.
  return Guard<HANDLE>(nullptr, [&]() -> HANDLE {
    const AnsiText agent = ToAnsi(pszAgent);
    const AnsiText community = ToAnsi(pszCommunity);
    if (!agent.ok || !community.ok) return nullptr;
    return Open(wVersion, agent.get(), community.get());
  });
}

// Delete runs the destructor's CleanUp, which destroys the window and its class and ends WinSNMP
// and the sockets. A null handle deletes nothing.
SORVALD_EXPORT void WINAPI SNMPClose(HANDLE hSession) { delete SessionOf(hSession); }

// Example: 1234 ms gives 123 hundredths, with the rest dropped, and 9 ms gives 0, which is
// ignored.
SORVALD_EXPORT void WINAPI SNMPSetTimeOut(HANDLE hSession, int nMilliseconds) {
  // Milliseconds become hundredths of a second; less than ten change nothing.
  if (hSession && nMilliseconds / 10 > 0) SessionOf(hSession)->SetTimeOut(nMilliseconds / 10);
}

SORVALD_EXPORT void WINAPI SNMPSetRetryCount(HANDLE hSession, int nCount) {
  // A count of 0 or less is ignored, and the session keeps its current retry counts.
  if (hSession && nCount > 0) SessionOf(hSession)->SetRetryCount(nCount);
}

SORVALD_EXPORT BOOL WINAPI SNMPGetA(HANDLE hSession, LPCSTR pszOid, SNMPVALUE* pValue) {
  return Guard<BOOL>(FALSE, [&] { return GetValue(hSession, pszOid, pValue, false, false); });
}

SORVALD_EXPORT BOOL WINAPI SNMPGetW(HANDLE hSession, LPCWSTR pszOid, SNMPVALUE* pValue) {
  return Guard<BOOL>(FALSE, [&]() -> BOOL {
    const AnsiText oid = ToAnsi(pszOid);
    return oid.ok ? GetValue(hSession, oid.get(), pValue, false, true) : FALSE;
  });
}

SORVALD_EXPORT BOOL WINAPI SNMPGetNextA(HANDLE hSession, LPCSTR pszOid, SNMPVALUE* pValue) {
  return Guard<BOOL>(FALSE, [&] { return GetValue(hSession, pszOid, pValue, true, false); });
}

SORVALD_EXPORT BOOL WINAPI SNMPGetNextW(HANDLE hSession, LPCWSTR pszOid, SNMPVALUE* pValue) {
  return Guard<BOOL>(FALSE, [&]() -> BOOL {
    const AnsiText oid = ToAnsi(pszOid);
    return oid.ok ? GetValue(hSession, oid.get(), pValue, true, true) : FALSE;
  });
}

SORVALD_EXPORT BOOL WINAPI SNMPSubTreeA(HANDLE hSession, LPCSTR pszOid, SNMPVALUES* pValues) {
  return Guard<BOOL>(FALSE, [&] { return SubTree(hSession, pszOid, pValues, false); });
}

SORVALD_EXPORT BOOL WINAPI SNMPSubTreeW(HANDLE hSession, LPCWSTR pszOid, SNMPVALUES* pValues) {
  return Guard<BOOL>(FALSE, [&]() -> BOOL {
    const AnsiText oid = ToAnsi(pszOid);
    return oid.ok ? SubTree(hSession, oid.get(), pValues, true) : FALSE;
  });
}

SORVALD_EXPORT void WINAPI SNMPReleaseValueA(SNMPVALUE* pValue) {
  if (pValue) ReleaseHandedOutValue(*pValue);
}

// The A and W releases are one function under two names.
SORVALD_EXPORT void WINAPI SNMPReleaseValueW(SNMPVALUE* pValue) __attribute__((alias("SNMPReleaseValueA")));

SORVALD_EXPORT void WINAPI SNMPReleaseValuesA(SNMPVALUES* pValues) {
  if (!pValues) return;
  // The items check lets a record that has a count but null items skip straight to the reset
  // below.
  for (DWORD i = 0; pValues->items && i < pValues->count; ++i) ReleaseHandedOutValue(pValues->items[i]);
  SnmpUtilMemFree(pValues->items);
  pValues->items = nullptr;
  pValues->count = 0;
}

SORVALD_EXPORT void WINAPI SNMPReleaseValuesW(SNMPVALUES* pValues) __attribute__((alias("SNMPReleaseValuesA")));

SORVALD_EXPORT void WINAPI SNMPSetResponseWaitTime(HANDLE hSession, int nMilliseconds) {
  // Unlike the other setters, any value is passed on, including 0 or a negative one.
  // WaitForResponse reads it when the next request waits.
  if (hSession) SessionOf(hSession)->SetResponseWait(nMilliseconds);
}
