// The table's connection operations (slots 35 and 37 to 55).
#include "export_shield.h"
#include "operations.h"

using trennic::CmdOf;
using trennic::HandleOf;
using trennic::kNullConnectionStatus;
using trennic::kNullObjectError;
using trennic::NetOf;
using trennic::Shield;
using trennic::TextOf;

TRENNIC_EXPORT HQELNET WINAPI NetCreate(LPCSTR pszHost) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (pszHost == nullptr || *pszHost == 0) return nullptr;
  return Shield<HQELNET>(nullptr, __LINE__, [&] { return HandleOf(CQelNet::Create(pszHost)); });
}

TRENNIC_EXPORT DWORD WINAPI NetGetLastError(HQELNET hNet) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return kNullObjectError;
  return NetOf(hNet)->GetLastError();
}

TRENNIC_EXPORT void WINAPI NetReset(HQELNET hNet) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] { NetOf(hNet)->ResetDefaults(); });
}

TRENNIC_EXPORT BOOL WINAPI NetGetToFile(HQELNET hNet, WORD wPort, LPCSTR pszUrl, HQELCMD hCmd, LPCSTR pszPath,
                                        BOOL bAppend) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return FALSE;
  // The document only adds its form fields to the query: a GET needs none.
  return Shield<BOOL>(FALSE, __LINE__, [&] {
    return NetOf(hNet)->NetGetToFile(wPort, TextOf(pszUrl), CmdOf(hCmd), TextOf(pszPath), bAppend);
  });
}

TRENNIC_EXPORT BOOL WINAPI NetPostXml(HQELNET hNet, WORD wPort, LPCSTR pszUrl, HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The answer is parsed into the document: without one there is no request.
  if (hNet == nullptr || hCmd == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return NetOf(hNet)->NetPostXml(wPort, TextOf(pszUrl), CmdOf(hCmd)); });
}

TRENNIC_EXPORT BOOL WINAPI NetOpenSession(HQELNET hNet, WORD wPort) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return NetOf(hNet)->OpenSession(wPort); });
}

TRENNIC_EXPORT void WINAPI NetCloseSession(HQELNET hNet) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] { NetOf(hNet)->CloseSession(); });
}

TRENNIC_EXPORT BOOL WINAPI NetSendRequest(HQELNET hNet, int nMethod, LPCSTR pszUrl, HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return FALSE;
  // A request without a document sends no body and no query.
  return Shield<BOOL>(FALSE, __LINE__,
                      [&] { return NetOf(hNet)->SendRequest(nMethod, TextOf(pszUrl), CmdOf(hCmd)); });
}

TRENNIC_EXPORT BOOL WINAPI NetRead(HQELNET hNet, LPBYTE pBuffer, DWORD dwSize, LPDWORD pdwRead) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Without a buffer or a count there is nowhere to put the bytes.
  if (hNet == nullptr || pBuffer == nullptr || pdwRead == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return NetOf(hNet)->ReadAnswer(pBuffer, dwSize, *pdwRead); });
}

TRENNIC_EXPORT BOOL WINAPI NetReceiveXml(HQELNET hNet, HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr || hCmd == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return NetOf(hNet)->ReceiveXml(CmdOf(hCmd)); });
}

TRENNIC_EXPORT BOOL WINAPI NetReceiveToFile(HQELNET hNet, LPCSTR pszPath) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return NetOf(hNet)->ReceiveToFile(TextOf(pszPath), FALSE); });
}

TRENNIC_EXPORT int WINAPI NetGetStatus(HQELNET hNet) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return kNullConnectionStatus;
  return NetOf(hNet)->GetStatus();
}

TRENNIC_EXPORT int WINAPI NetGetContentType(HQELNET hNet) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return 0;
  return NetOf(hNet)->GetContentType();
}

TRENNIC_EXPORT int WINAPI NetGetContentLength(HQELNET hNet) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return 0;
  return NetOf(hNet)->GetContentLength();
}

TRENNIC_EXPORT void WINAPI NetSetUserAgent(HQELNET hNet, LPCSTR pszAgent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] { NetOf(hNet)->SetUserAgent(TextOf(pszAgent)); });
}

TRENNIC_EXPORT void WINAPI NetSetCredentials(HQELNET hNet, LPCSTR pszUser, LPCSTR pszPassword) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] { NetOf(hNet)->SetCredentials(TextOf(pszUser), TextOf(pszPassword)); });
}

TRENNIC_EXPORT void WINAPI NetSetTimeouts(HQELNET hNet, DWORD dwConnectMs, DWORD dwRetries, DWORD dwSendMs,
                                          DWORD dwReceiveMs) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] { NetOf(hNet)->SetTimeouts(dwConnectMs, dwRetries, dwSendMs, dwReceiveMs); });
}

TRENNIC_EXPORT void WINAPI NetSetAccessType(HQELNET hNet, DWORD dwType) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] { NetOf(hNet)->SetAccessType(dwType); });
}

TRENNIC_EXPORT void WINAPI NetSetSecure(HQELNET hNet, BOOL bSecure) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] { NetOf(hNet)->SetSecure(bSecure); });
}

TRENNIC_EXPORT void WINAPI NetSetProgress(HQELNET hNet, DWORD dwDelayMs, LPCSTR pszTitle, LPCSTR pszText,
                                          LPCSTR pszCancel) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNet == nullptr) return;
  Shield(__LINE__, [&] {
    NetOf(hNet)->SetProgress(dwDelayMs, TextOf(pszTitle), TextOf(pszText), TextOf(pszCancel));
  });
}
