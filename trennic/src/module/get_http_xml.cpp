// GetHTTPXML: fills a caller's operation table, as far as its size reaches.
#include <cstddef>

#include "export_shield.h"
#include "operations.h"

namespace {

// Writes one slot when the caller's table reaches to its end.
#define TRENNIC_SLOT(field, function) \
  if (dwSize >= offsetof(HTTPXMLAPI, field) + sizeof(pTable->field)) pTable->field = &function

void FillTable(HTTPXMLAPI* pTable, DWORD dwSize) {
  TRENNIC_SLOT(CmdCreate, CmdCreate);
  TRENNIC_SLOT(ObjDelete, ObjDelete);
  TRENNIC_SLOT(CmdReset, CmdReset);
  TRENNIC_SLOT(CmdGetLastError, CmdGetLastError);
  TRENNIC_SLOT(CmdGetRequestLength, CmdGetRequestLength);
  TRENNIC_SLOT(CmdBuildXml, CmdBuildXml);
  TRENNIC_SLOT(CmdPrepareBody, CmdPrepareBody);
  TRENNIC_SLOT(CmdPrepareUsb, CmdPrepareUsb);
  TRENNIC_SLOT(CmdCloseBody, CmdCloseBody);
  TRENNIC_SLOT(CmdReadBody, CmdReadBody);
  TRENNIC_SLOT(CmdParse, CmdParse);
  TRENNIC_SLOT(CmdSetDataFile, CmdSetDataFile);
  TRENNIC_SLOT(CmdSetDataRange, CmdSetDataRange);
  TRENNIC_SLOT(CmdAddFormField, CmdAddFormField);
  TRENNIC_SLOT(CmdBeginElement, CmdBeginElement);
  TRENNIC_SLOT(CmdEndElement, CmdEndElement);
  TRENNIC_SLOT(CmdAddElement, CmdAddElement);
  TRENNIC_SLOT(CmdAddIntElement, CmdAddIntElement);
  TRENNIC_SLOT(CmdAddHexElement, CmdAddHexElement);
  TRENNIC_SLOT(CmdFindFirst, CmdFindFirst);
  TRENNIC_SLOT(CmdFindNext, CmdFindNext);
  TRENNIC_SLOT(NodeGetParent, NodeGetParent);
  TRENNIC_SLOT(NodeGetChild, NodeGetChild);
  TRENNIC_SLOT(NodeGetChildCount, NodeGetChildCount);
  TRENNIC_SLOT(NodeGetTag, NodeGetTag);
  TRENNIC_SLOT(NodeSetText, NodeSetText);
  TRENNIC_SLOT(NodeGetText, NodeGetText);
  TRENNIC_SLOT(NodeGetInt, NodeGetInt);
  TRENNIC_SLOT(NodeGetHex, NodeGetHex);
  TRENNIC_SLOT(NodeSetAttributes, NodeSetAttributes);
  TRENNIC_SLOT(NodeGetAttributes, NodeGetAttributes);
  TRENNIC_SLOT(NodeSetEncrypt, NodeSetEncrypt);
  TRENNIC_SLOT(CmdSetUserValue, CmdSetUserValue);
  TRENNIC_SLOT(CmdGetUserValue, CmdGetUserValue);
  TRENNIC_SLOT(SocketInit, SocketInit);
  TRENNIC_SLOT(NetCreate, NetCreate);
  TRENNIC_SLOT(ObjDeleteNet, ObjDelete);
  TRENNIC_SLOT(NetGetLastError, NetGetLastError);
  TRENNIC_SLOT(NetReset, NetReset);
  TRENNIC_SLOT(NetGetToFile, NetGetToFile);
  TRENNIC_SLOT(NetPostXml, NetPostXml);
  TRENNIC_SLOT(NetOpenSession, NetOpenSession);
  TRENNIC_SLOT(NetCloseSession, NetCloseSession);
  TRENNIC_SLOT(NetSendRequest, NetSendRequest);
  TRENNIC_SLOT(NetRead, NetRead);
  TRENNIC_SLOT(NetReceiveXml, NetReceiveXml);
  TRENNIC_SLOT(NetReceiveToFile, NetReceiveToFile);
  TRENNIC_SLOT(NetGetStatus, NetGetStatus);
  TRENNIC_SLOT(NetGetContentType, NetGetContentType);
  TRENNIC_SLOT(NetGetContentLength, NetGetContentLength);
  TRENNIC_SLOT(NetSetUserAgent, NetSetUserAgent);
  TRENNIC_SLOT(NetSetCredentials, NetSetCredentials);
  TRENNIC_SLOT(NetSetTimeouts, NetSetTimeouts);
  TRENNIC_SLOT(NetSetAccessType, NetSetAccessType);
  TRENNIC_SLOT(NetSetSecure, NetSetSecure);
  TRENNIC_SLOT(NetSetProgress, NetSetProgress);
}

#undef TRENNIC_SLOT

}  // namespace

TRENNIC_EXPORT BOOL WINAPI GetHTTPXML(HTTPXMLAPI* pTable, DWORD dwSize) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (pTable == nullptr) return FALSE;
  FillTable(pTable, dwSize);
  if (dwSize <= sizeof(HTTPXMLAPI)) return TRUE;
  // A larger table expects operations this library does not have.
  trennic::Shield(__LINE__, [&] {
    trennic::LogFormat(false, "GetHTTPXML Request data size(%d) - sizeof(HTTPXMLAPI)(%d)\r\n", static_cast<int>(dwSize),
                       static_cast<int>(sizeof(HTTPXMLAPI)));
  });
  return FALSE;
}
