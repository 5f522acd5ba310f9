// The operations of the table, exported under their own names so that the
// ordinal table (ordinals.cpp) can name them; callers reach them through
// GetHTTPXML (see trennic/httpxmlapi.h for what each does).
#pragma once

#include "trennic/httpxmlapi.h"

extern "C" {

HQELCMD WINAPI CmdCreate(const LPCSTR* ppszTagNames);
void WINAPI ObjDelete(LPVOID pObject);
void WINAPI CmdReset(HQELCMD hCmd);
DWORD WINAPI CmdGetLastError(HQELCMD hCmd);
DWORD WINAPI CmdGetRequestLength(HQELCMD hCmd);
BOOL WINAPI CmdBuildXml(HQELCMD hCmd);
BOOL WINAPI CmdPrepareBody(HQELCMD hCmd);
BOOL WINAPI CmdPrepareUsb(HQELCMD hCmd, int nMethod, LPCSTR pszUrl, BOOL bFraming);
void WINAPI CmdCloseBody(HQELCMD hCmd);
BOOL WINAPI CmdReadBody(HQELCMD hCmd, LPBYTE pBuffer, DWORD dwSize, LPDWORD pdwRead);
BOOL WINAPI CmdParse(HQELCMD hCmd, const BYTE* pData, DWORD dwLength);
void WINAPI CmdSetDataFile(HQELCMD hCmd, LPCSTR pszPath);
void WINAPI CmdSetDataRange(HQELCMD hCmd, DWORD dwOffset, DWORD dwLength);
void WINAPI CmdAddFormField(HQELCMD hCmd, LPCSTR pszName, LPCSTR pszValue);
HXMLNODE WINAPI CmdBeginElement(HQELCMD hCmd, int nTag);
HXMLNODE WINAPI CmdEndElement(HQELCMD hCmd);
HXMLNODE WINAPI CmdAddElement(HQELCMD hCmd, int nTag, LPCSTR pszText);
HXMLNODE WINAPI CmdAddIntElement(HQELCMD hCmd, int nTag, int nValue);
HXMLNODE WINAPI CmdAddHexElement(HQELCMD hCmd, int nTag, DWORD dwValue, DWORD dwFlags);
HXMLNODE WINAPI CmdFindFirst(HQELCMD hCmd, int nTag);
HXMLNODE WINAPI CmdFindNext(HQELCMD hCmd, int nTag);
HXMLNODE WINAPI NodeGetParent(HXMLNODE hNode);
HXMLNODE WINAPI NodeGetChild(HXMLNODE hNode, int nIndex);
int WINAPI NodeGetChildCount(HXMLNODE hNode);
int WINAPI NodeGetTag(HXMLNODE hNode);
void WINAPI NodeSetText(HXMLNODE hNode, LPCSTR pszText);
LPCSTR WINAPI NodeGetText(HXMLNODE hNode);
BOOL WINAPI NodeGetInt(HXMLNODE hNode, int* pnValue);
BOOL WINAPI NodeGetHex(HXMLNODE hNode, LPDWORD pdwValue);
void WINAPI NodeSetAttributes(HXMLNODE hNode, LPCSTR pszAttributes);
LPCSTR WINAPI NodeGetAttributes(HXMLNODE hNode);
void WINAPI NodeSetEncrypt(HXMLNODE hNode, BOOL bEncrypt);
void WINAPI CmdSetUserValue(HQELCMD hCmd, int nValue);
int WINAPI CmdGetUserValue(HQELCMD hCmd);
BOOL WINAPI SocketInit();
HQELNET WINAPI NetCreate(LPCSTR pszHost);
DWORD WINAPI NetGetLastError(HQELNET hNet);
void WINAPI NetReset(HQELNET hNet);
BOOL WINAPI NetGetToFile(HQELNET hNet, WORD wPort, LPCSTR pszUrl, HQELCMD hCmd, LPCSTR pszPath, BOOL bAppend);
BOOL WINAPI NetPostXml(HQELNET hNet, WORD wPort, LPCSTR pszUrl, HQELCMD hCmd);
BOOL WINAPI NetOpenSession(HQELNET hNet, WORD wPort);
void WINAPI NetCloseSession(HQELNET hNet);
BOOL WINAPI NetSendRequest(HQELNET hNet, int nMethod, LPCSTR pszUrl, HQELCMD hCmd);
BOOL WINAPI NetRead(HQELNET hNet, LPBYTE pBuffer, DWORD dwSize, LPDWORD pdwRead);
BOOL WINAPI NetReceiveXml(HQELNET hNet, HQELCMD hCmd);
BOOL WINAPI NetReceiveToFile(HQELNET hNet, LPCSTR pszPath);
int WINAPI NetGetStatus(HQELNET hNet);
int WINAPI NetGetContentType(HQELNET hNet);
int WINAPI NetGetContentLength(HQELNET hNet);
void WINAPI NetSetUserAgent(HQELNET hNet, LPCSTR pszAgent);
void WINAPI NetSetCredentials(HQELNET hNet, LPCSTR pszUser, LPCSTR pszPassword);
void WINAPI NetSetTimeouts(HQELNET hNet, DWORD dwConnectMs, DWORD dwRetries, DWORD dwSendMs, DWORD dwReceiveMs);
void WINAPI NetSetAccessType(HQELNET hNet, DWORD dwType);
void WINAPI NetSetSecure(HQELNET hNet, BOOL bSecure);
void WINAPI NetSetProgress(HQELNET hNet, DWORD dwDelayMs, LPCSTR pszTitle, LPCSTR pszText, LPCSTR pszCancel);

}  // extern "C"
