// The table's document operations (slots 0 to 20, 32 and 33) and the delete
// operation of documents and connections (slots 1 and 36).
#include "export_shield.h"
#include "operations.h"

using trennic::CmdOf;
using trennic::HandleOf;
using trennic::kNullObjectError;
using trennic::Shield;
using trennic::TextOf;

TRENNIC_EXPORT HQELCMD WINAPI CmdCreate(const LPCSTR* ppszTagNames) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Shield<HQELCMD>(nullptr, __LINE__, [&] { return HandleOf(CQelCmd::Create(ppszTagNames)); });
}

TRENNIC_EXPORT void WINAPI ObjDelete(LPVOID pObject) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (pObject == nullptr) return;
  Shield(__LINE__, [&] {
    CObject* object = static_cast<CObject*>(pObject);
    // Only what the table created is deleted: a node belongs to its
    // document's tree, and deleting it here would free it twice.
    if (object->IsKindOf(RUNTIME_CLASS(CQelCmd)) || object->IsKindOf(RUNTIME_CLASS(CQelNet))) delete object;
  });
}

TRENNIC_EXPORT void WINAPI CmdReset(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return;
  Shield(__LINE__, [&] { CmdOf(hCmd)->Reset(); });
}

TRENNIC_EXPORT DWORD WINAPI CmdGetLastError(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return kNullObjectError;
  return CmdOf(hCmd)->GetLastError();
}

TRENNIC_EXPORT DWORD WINAPI CmdGetRequestLength(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return 0;
  return Shield<DWORD>(0, __LINE__, [&] { return CmdOf(hCmd)->GetRequestLength(); });
}

TRENNIC_EXPORT BOOL WINAPI CmdBuildXml(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return CmdOf(hCmd)->BuildXmlBody(); });
}

TRENNIC_EXPORT BOOL WINAPI CmdPrepareBody(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return CmdOf(hCmd)->PrepareBody(); });
}

TRENNIC_EXPORT BOOL WINAPI CmdPrepareUsb(HQELCMD hCmd, int nMethod, LPCSTR pszUrl, BOOL bFraming) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr || pszUrl == nullptr || *pszUrl == 0) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return CmdOf(hCmd)->PrepareUsbRequest(nMethod, pszUrl, bFraming); });
}

TRENNIC_EXPORT void WINAPI CmdCloseBody(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return;
  Shield(__LINE__, [&] { CmdOf(hCmd)->CloseBody(); });
}

TRENNIC_EXPORT BOOL WINAPI CmdReadBody(HQELCMD hCmd, LPBYTE pBuffer, DWORD dwSize, LPDWORD pdwRead) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Without a buffer or a count there is nowhere to put the bytes.
  if (hCmd == nullptr || pBuffer == nullptr || pdwRead == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return CmdOf(hCmd)->ReadBody(pBuffer, dwSize, *pdwRead); });
}

TRENNIC_EXPORT BOOL WINAPI CmdParse(HQELCMD hCmd, const BYTE* pData, DWORD dwLength) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr || pData == nullptr) return FALSE;
  return Shield<BOOL>(FALSE, __LINE__, [&] { return CmdOf(hCmd)->ParseBuffer(pData, dwLength); });
}

TRENNIC_EXPORT void WINAPI CmdSetDataFile(HQELCMD hCmd, LPCSTR pszPath) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return;
  Shield(__LINE__, [&] { CmdOf(hCmd)->SetDataFile(pszPath); });
}

TRENNIC_EXPORT void WINAPI CmdSetDataRange(HQELCMD hCmd, DWORD dwOffset, DWORD dwLength) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return;
  CmdOf(hCmd)->SetDataRange(dwOffset, dwLength);
}

TRENNIC_EXPORT void WINAPI CmdAddFormField(HQELCMD hCmd, LPCSTR pszName, LPCSTR pszValue) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return;
  Shield(__LINE__, [&] { CmdOf(hCmd)->AddFormField(TextOf(pszName), TextOf(pszValue)); });
}

TRENNIC_EXPORT HXMLNODE WINAPI CmdBeginElement(HQELCMD hCmd, int nTag) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return nullptr;
  return Shield<HXMLNODE>(nullptr, __LINE__, [&] { return HandleOf(CmdOf(hCmd)->BeginElement(nTag)); });
}

TRENNIC_EXPORT HXMLNODE WINAPI CmdEndElement(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return nullptr;
  return HandleOf(CmdOf(hCmd)->EndElement());
}

TRENNIC_EXPORT HXMLNODE WINAPI CmdAddElement(HQELCMD hCmd, int nTag, LPCSTR pszText) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return nullptr;
  return Shield<HXMLNODE>(nullptr, __LINE__, [&] { return HandleOf(CmdOf(hCmd)->AddElement(nTag, TextOf(pszText))); });
}

TRENNIC_EXPORT HXMLNODE WINAPI CmdAddIntElement(HQELCMD hCmd, int nTag, int nValue) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return nullptr;
  return Shield<HXMLNODE>(nullptr, __LINE__, [&] { return HandleOf(CmdOf(hCmd)->AddIntElement(nTag, nValue)); });
}

TRENNIC_EXPORT HXMLNODE WINAPI CmdAddHexElement(HQELCMD hCmd, int nTag, DWORD dwValue, DWORD dwFlags) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return nullptr;
  return Shield<HXMLNODE>(nullptr, __LINE__,
                          [&] { return HandleOf(CmdOf(hCmd)->AddHexElement(nTag, dwValue, dwFlags)); });
}

TRENNIC_EXPORT HXMLNODE WINAPI CmdFindFirst(HQELCMD hCmd, int nTag) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return nullptr;
  return Shield<HXMLNODE>(nullptr, __LINE__, [&] { return HandleOf(CmdOf(hCmd)->FindFirst(nTag)); });
}

TRENNIC_EXPORT HXMLNODE WINAPI CmdFindNext(HQELCMD hCmd, int nTag) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return nullptr;
  return Shield<HXMLNODE>(nullptr, __LINE__, [&] { return HandleOf(CmdOf(hCmd)->FindNext(nTag)); });
}

TRENNIC_EXPORT void WINAPI CmdSetUserValue(HQELCMD hCmd, int nValue) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return;
  CmdOf(hCmd)->SetUserValue(nValue);
}

TRENNIC_EXPORT int WINAPI CmdGetUserValue(HQELCMD hCmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hCmd == nullptr) return 0;
  return CmdOf(hCmd)->GetUserValue();
}
