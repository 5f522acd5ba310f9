// The device-command library's interface: the table of operations that
// GetHTTPXML fills.
//
// A caller loads Trennic.dll at run time, looks up "GetHTTPXML" by name and
// hands it an HTTPXMLAPI with its size (sizeof(HTTPXMLAPI)); every document,
// node and connection it then meets is an opaque handle that only these
// operations understand.
//
//   document   HQELCMD   made by CmdCreate, deleted by ObjDelete
//   node       HXMLNODE  owned by its document; valid until the document's
//                        tree is reset, replaced by a parse, or the document
//                        deleted
//   connection HQELNET   made by NetCreate, deleted by ObjDelete
//
// Every handle must be deleted before the library is freed. A null handle is
// answered with a neutral value (a null object's last error is 6,
// ERROR_INVALID_HANDLE; NetGetStatus answers 404, NodeGetTag -1) and changes
// nothing. Texts are ANSI (the machine's code page); a null text counts as
// empty unless an operation says otherwise. A BOOL result is TRUE exactly
// when the object's last error is 0; the last error keeps the first error of
// a request.
//
// Sizes. GetHTTPXML writes slot k only when size >= 8 * (k + 1), so a caller
// built against a shorter, older table receives the slots it knows and TRUE.
// A size above sizeof(HTTPXMLAPI) gets every slot but FALSE: the caller
// expects operations this library does not have.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

typedef struct HQELCMD__* HQELCMD;
typedef struct HXMLNODE__* HXMLNODE;
typedef struct HQELNET__* HQELNET;

// Methods of CmdPrepareUsb, NetSendRequest.
inline constexpr int QEL_METHOD_POST = 0;
inline constexpr int QEL_METHOD_GET = 1;

// Flags of CmdAddHexElement: the low four bits are the minimum number of
// digits; the prefixes combine to "0x".
inline constexpr DWORD QEL_HEX_DIGITS_MASK = 0x00F;
inline constexpr DWORD QEL_HEX_PREFIX_X = 0x100;
inline constexpr DWORD QEL_HEX_PREFIX_ZERO = 0x200;

// Access types of NetSetAccessType.
inline constexpr DWORD QEL_ACCESS_PRECONFIG = 0;
inline constexpr DWORD QEL_ACCESS_DIRECT = 1;

struct HTTPXMLAPI {
  // ---- documents (slots 0 to 20) ----
  // A new document over a null-terminated table of tag names, which the
  // caller keeps alive as long as the document; a name's tag index is its
  // position. Null when it cannot be made.
  HQELCMD(WINAPI* CmdCreate)(const LPCSTR* ppszTagNames);
  // Deletes a document or a connection (slot 36 is the same function).
  void(WINAPI* ObjDelete)(LPVOID pObject);
  // Forgets the tree, the form fields, the data file and the last error.
  void(WINAPI* CmdReset)(HQELCMD hCmd);
  DWORD(WINAPI* CmdGetLastError)(HQELCMD hCmd);
  // Bytes of the prepared body.
  DWORD(WINAPI* CmdGetRequestLength)(HQELCMD hCmd);
  // The tree's XML as the whole body.
  BOOL(WINAPI* CmdBuildXml)(HQELCMD hCmd);
  // The body the document's content chooses (XML, URL-encoded, multipart or
  // the data file).
  BOOL(WINAPI* CmdPrepareBody)(HQELCMD hCmd);
  // A request framed for the device's USB command channel; FALSE for a null
  // or empty URL.
  BOOL(WINAPI* CmdPrepareUsb)(HQELCMD hCmd, int nMethod, LPCSTR pszUrl, BOOL bFraming);
  void(WINAPI* CmdCloseBody)(HQELCMD hCmd);
  // The next body bytes; *pdwRead is 0 once the body has been read. FALSE
  // for a null buffer or count.
  BOOL(WINAPI* CmdReadBody)(HQELCMD hCmd, LPBYTE pBuffer, DWORD dwSize, LPDWORD pdwRead);
  // Replaces the tree by the parsed XML; FALSE for null data.
  BOOL(WINAPI* CmdParse)(HQELCMD hCmd, const BYTE* pData, DWORD dwLength);
  // A null or empty path is ignored.
  void(WINAPI* CmdSetDataFile)(HQELCMD hCmd, LPCSTR pszPath);
  // Non-zero values replace the offset and the length (0: to the end).
  void(WINAPI* CmdSetDataRange)(HQELCMD hCmd, DWORD dwOffset, DWORD dwLength);
  void(WINAPI* CmdAddFormField)(HQELCMD hCmd, LPCSTR pszName, LPCSTR pszValue);
  // A new child of the current node without text, which becomes current.
  HXMLNODE(WINAPI* CmdBeginElement)(HQELCMD hCmd, int nTag);
  // The node that was current; its parent becomes current. Null at the root.
  HXMLNODE(WINAPI* CmdEndElement)(HQELCMD hCmd);
  HXMLNODE(WINAPI* CmdAddElement)(HQELCMD hCmd, int nTag, LPCSTR pszText);
  HXMLNODE(WINAPI* CmdAddIntElement)(HQELCMD hCmd, int nTag, int nValue);
  HXMLNODE(WINAPI* CmdAddHexElement)(HQELCMD hCmd, int nTag, DWORD dwValue, DWORD dwFlags);
  // The first node of the tag (-1: any) in the whole tree; it becomes current.
  HXMLNODE(WINAPI* CmdFindFirst)(HQELCMD hCmd, int nTag);
  // The next node of the tag after the current one.
  HXMLNODE(WINAPI* CmdFindNext)(HQELCMD hCmd, int nTag);

  // ---- nodes (slots 21 to 31) ----
  HXMLNODE(WINAPI* NodeGetParent)(HXMLNODE hNode);
  // Null for an index outside 0 to count - 1.
  HXMLNODE(WINAPI* NodeGetChild)(HXMLNODE hNode, int nIndex);
  int(WINAPI* NodeGetChildCount)(HXMLNODE hNode);
  // The tag index; -1 for a name outside the table.
  int(WINAPI* NodeGetTag)(HXMLNODE hNode);
  void(WINAPI* NodeSetText)(HXMLNODE hNode, LPCSTR pszText);
  // Valid while the node lives.
  LPCSTR(WINAPI* NodeGetText)(HXMLNODE hNode);
  // The text as a signed decimal ("+" or "-", then digits only, in the range
  // of an int); FALSE with *pnValue unchanged for any other text.
  BOOL(WINAPI* NodeGetInt)(HXMLNODE hNode, int* pnValue);
  // The text as hexadecimal (a lower-case "x" starts the value again, so
  // "0x" is a prefix; only the low 32 bits count); FALSE with *pdwValue
  // unchanged for any other text.
  BOOL(WINAPI* NodeGetHex)(HXMLNODE hNode, LPDWORD pdwValue);
  void(WINAPI* NodeSetAttributes)(HXMLNODE hNode, LPCSTR pszAttributes);
  LPCSTR(WINAPI* NodeGetAttributes)(HXMLNODE hNode);
  // Non-zero: the text is encrypted with the request's date key when the
  // node is written; zero: it is written as it is.
  void(WINAPI* NodeSetEncrypt)(HXMLNODE hNode, BOOL bEncrypt);

  // ---- the caller's value, sockets (slots 32 to 34) ----
  void(WINAPI* CmdSetUserValue)(HQELCMD hCmd, int nValue);
  int(WINAPI* CmdGetUserValue)(HQELCMD hCmd);
  // Starts Windows Sockets 1.1 for the library, once; FALSE when the
  // platform refuses.
  BOOL(WINAPI* SocketInit)();

  // ---- connections (slots 35 to 55) ----
  // A connection to the host; null for a null or empty host.
  HQELNET(WINAPI* NetCreate)(LPCSTR pszHost);
  // The same function as ObjDelete.
  void(WINAPI* ObjDeleteNet)(LPVOID pObject);
  DWORD(WINAPI* NetGetLastError)(HQELNET hNet);
  // Closes the session; every setting back to its default.
  void(WINAPI* NetReset)(HQELNET hNet);
  // One GET whose answer (status 200) is saved to the file; the document,
  // which may be null, gives the query.
  BOOL(WINAPI* NetGetToFile)(HQELNET hNet, WORD wPort, LPCSTR pszUrl, HQELCMD hCmd, LPCSTR pszPath, BOOL bAppend);
  // One POST of the document's body whose answer (status 200) is parsed into
  // the document; any other status leaves its tree empty.
  BOOL(WINAPI* NetPostXml)(HQELNET hNet, WORD wPort, LPCSTR pszUrl, HQELCMD hCmd);
  // The steps of a request, for a caller that runs them itself and ends
  // with NetCloseSession.
  BOOL(WINAPI* NetOpenSession)(HQELNET hNet, WORD wPort);
  void(WINAPI* NetCloseSession)(HQELNET hNet);
  BOOL(WINAPI* NetSendRequest)(HQELNET hNet, int nMethod, LPCSTR pszUrl, HQELCMD hCmd);
  // Up to dwSize answer bytes; *pdwRead is 0 once the answer is complete.
  BOOL(WINAPI* NetRead)(HQELNET hNet, LPBYTE pBuffer, DWORD dwSize, LPDWORD pdwRead);
  BOOL(WINAPI* NetReceiveXml)(HQELNET hNet, HQELCMD hCmd);
  // The answer into the file, which is truncated first.
  BOOL(WINAPI* NetReceiveToFile)(HQELNET hNet, LPCSTR pszPath);
  int(WINAPI* NetGetStatus)(HQELNET hNet);
  int(WINAPI* NetGetContentType)(HQELNET hNet);
  int(WINAPI* NetGetContentLength)(HQELNET hNet);
  // Null or empty restores "QELClient".
  void(WINAPI* NetSetUserAgent)(HQELNET hNet, LPCSTR pszAgent);
  // Basic authentication; an empty user sends no credentials.
  void(WINAPI* NetSetCredentials)(HQELNET hNet, LPCSTR pszUser, LPCSTR pszPassword);
  // Zero time-outs take the defaults 10000, 60000 and 60000 ms.
  void(WINAPI* NetSetTimeouts)(HQELNET hNet, DWORD dwConnectMs, DWORD dwRetries, DWORD dwSendMs, DWORD dwReceiveMs);
  // QEL_ACCESS_PRECONFIG or QEL_ACCESS_DIRECT; other values are ignored.
  void(WINAPI* NetSetAccessType)(HQELNET hNet, DWORD dwType);
  // HTTPS instead of HTTP.
  void(WINAPI* NetSetSecure)(HQELNET hNet, BOOL bSecure);
  // A delay of 0 never shows the progress dialog; an empty cancel text shows
  // it without a Cancel button.
  void(WINAPI* NetSetProgress)(HQELNET hNet, DWORD dwDelayMs, LPCSTR pszTitle, LPCSTR pszText, LPCSTR pszCancel);
};

static_assert(sizeof(void (*)()) == 8, "the table has the 64-bit layout");
static_assert(sizeof(HTTPXMLAPI) == 448);
static_assert(offsetof(HTTPXMLAPI, CmdCreate) == 8 * 0);
static_assert(offsetof(HTTPXMLAPI, ObjDelete) == 8 * 1);
static_assert(offsetof(HTTPXMLAPI, CmdReset) == 8 * 2);
static_assert(offsetof(HTTPXMLAPI, CmdGetLastError) == 8 * 3);
static_assert(offsetof(HTTPXMLAPI, CmdGetRequestLength) == 8 * 4);
static_assert(offsetof(HTTPXMLAPI, CmdBuildXml) == 8 * 5);
static_assert(offsetof(HTTPXMLAPI, CmdPrepareBody) == 8 * 6);
static_assert(offsetof(HTTPXMLAPI, CmdPrepareUsb) == 8 * 7);
static_assert(offsetof(HTTPXMLAPI, CmdCloseBody) == 8 * 8);
static_assert(offsetof(HTTPXMLAPI, CmdReadBody) == 8 * 9);
static_assert(offsetof(HTTPXMLAPI, CmdParse) == 8 * 10);
static_assert(offsetof(HTTPXMLAPI, CmdSetDataFile) == 8 * 11);
static_assert(offsetof(HTTPXMLAPI, CmdSetDataRange) == 8 * 12);
static_assert(offsetof(HTTPXMLAPI, CmdAddFormField) == 8 * 13);
static_assert(offsetof(HTTPXMLAPI, CmdBeginElement) == 8 * 14);
static_assert(offsetof(HTTPXMLAPI, CmdEndElement) == 8 * 15);
static_assert(offsetof(HTTPXMLAPI, CmdAddElement) == 8 * 16);
static_assert(offsetof(HTTPXMLAPI, CmdAddIntElement) == 8 * 17);
static_assert(offsetof(HTTPXMLAPI, CmdAddHexElement) == 8 * 18);
static_assert(offsetof(HTTPXMLAPI, CmdFindFirst) == 8 * 19);
static_assert(offsetof(HTTPXMLAPI, CmdFindNext) == 8 * 20);
static_assert(offsetof(HTTPXMLAPI, NodeGetParent) == 8 * 21);
static_assert(offsetof(HTTPXMLAPI, NodeGetChild) == 8 * 22);
static_assert(offsetof(HTTPXMLAPI, NodeGetChildCount) == 8 * 23);
static_assert(offsetof(HTTPXMLAPI, NodeGetTag) == 8 * 24);
static_assert(offsetof(HTTPXMLAPI, NodeSetText) == 8 * 25);
static_assert(offsetof(HTTPXMLAPI, NodeGetText) == 8 * 26);
static_assert(offsetof(HTTPXMLAPI, NodeGetInt) == 8 * 27);
static_assert(offsetof(HTTPXMLAPI, NodeGetHex) == 8 * 28);
static_assert(offsetof(HTTPXMLAPI, NodeSetAttributes) == 8 * 29);
static_assert(offsetof(HTTPXMLAPI, NodeGetAttributes) == 8 * 30);
static_assert(offsetof(HTTPXMLAPI, NodeSetEncrypt) == 8 * 31);
static_assert(offsetof(HTTPXMLAPI, CmdSetUserValue) == 8 * 32);
static_assert(offsetof(HTTPXMLAPI, CmdGetUserValue) == 8 * 33);
static_assert(offsetof(HTTPXMLAPI, SocketInit) == 8 * 34);
static_assert(offsetof(HTTPXMLAPI, NetCreate) == 8 * 35);
static_assert(offsetof(HTTPXMLAPI, ObjDeleteNet) == 8 * 36);
static_assert(offsetof(HTTPXMLAPI, NetGetLastError) == 8 * 37);
static_assert(offsetof(HTTPXMLAPI, NetReset) == 8 * 38);
static_assert(offsetof(HTTPXMLAPI, NetGetToFile) == 8 * 39);
static_assert(offsetof(HTTPXMLAPI, NetPostXml) == 8 * 40);
static_assert(offsetof(HTTPXMLAPI, NetOpenSession) == 8 * 41);
static_assert(offsetof(HTTPXMLAPI, NetCloseSession) == 8 * 42);
static_assert(offsetof(HTTPXMLAPI, NetSendRequest) == 8 * 43);
static_assert(offsetof(HTTPXMLAPI, NetRead) == 8 * 44);
static_assert(offsetof(HTTPXMLAPI, NetReceiveXml) == 8 * 45);
static_assert(offsetof(HTTPXMLAPI, NetReceiveToFile) == 8 * 46);
static_assert(offsetof(HTTPXMLAPI, NetGetStatus) == 8 * 47);
static_assert(offsetof(HTTPXMLAPI, NetGetContentType) == 8 * 48);
static_assert(offsetof(HTTPXMLAPI, NetGetContentLength) == 8 * 49);
static_assert(offsetof(HTTPXMLAPI, NetSetUserAgent) == 8 * 50);
static_assert(offsetof(HTTPXMLAPI, NetSetCredentials) == 8 * 51);
static_assert(offsetof(HTTPXMLAPI, NetSetTimeouts) == 8 * 52);
static_assert(offsetof(HTTPXMLAPI, NetSetAccessType) == 8 * 53);
static_assert(offsetof(HTTPXMLAPI, NetSetSecure) == 8 * 54);
static_assert(offsetof(HTTPXMLAPI, NetSetProgress) == 8 * 55);

// The one export with a name (ordinal 1). FALSE for a null table and for a
// size above sizeof(HTTPXMLAPI); see above.
extern "C" BOOL WINAPI GetHTTPXML(HTTPXMLAPI* pTable, DWORD dwSize);
using GETHTTPXMLPROC = BOOL(WINAPI*)(HTTPXMLAPI* pTable, DWORD dwSize);
