// CXmlTransmitResult: the transmission-result request and its answer.
#include "dorvisk/xml_transmit_result.h"

#include "brimlet/utilities.h"
#include "dorvisk/device_tags.h"

IMPLEMENT_DYNAMIC(CXmlTransmitResult, CXmlBase)

CXmlTransmitResult::CXmlTransmitResult() { m_bLoaded = Bind(); }

// With no sender address in the request, the local one from GetIPAdddress is filled in and stays
// in the request, so later builds with the same request reuse it.
void CXmlTransmitResult::BuildTransmitResultRequest(TransmitResultRequest& request) {
  using namespace dorvisk;
  if (!request.lpszSendErip) {
    char local[16] = {};
    GetIPAdddress(local);
    request.lpszSendErip = local;
  }
  m_api.CmdReset(m_hCmd);
  m_api.CmdBeginElement(m_hCmd, kTagRequest);
  m_api.CmdAddElement(m_hCmd, kTagCommand, "GETTRANSMITRESULT");
  m_api.CmdBeginElement(m_hCmd, kTagParam);
  m_api.CmdAddElement(m_hCmd, kTagServiceNo, request.lpszServiceNo.c_str());
  m_api.CmdAddElement(m_hCmd, kTagSenderIp, request.lpszSendErip->c_str());
  m_api.CmdAddElement(m_hCmd, kTagFaxItem, request.lpszSendFaxItem.c_str());
  m_api.CmdEndElement(m_hCmd);
  m_api.CmdEndElement(m_hCmd);
}

// Looks at the first RESULT child of each RESPONSE in turn. SUCCESS and WAIT give TRUE with their
// state, FAIL_AUTHENTICATE gives FALSE at once, and any other or blank word moves on to the next
// RESPONSE. No RESPONSE, or none with a decisive word, gives FALSE with kTransmitUnknown.
BOOL CXmlTransmitResult::ReadTransmitResult(int& state) {
  using namespace dorvisk;
  HXMLNODE response = m_api.CmdFindFirst(m_hCmd, kTagResponse);
  if (!response) return FALSE;
  for (; response; response = m_api.CmdFindNext(m_hCmd, kTagResponse)) {
    std::u16string word;
    for (int i = 0;; ++i) {
      const HXMLNODE child = m_api.NodeGetChild(response, i);
      if (!child) break;
      if (m_api.NodeGetTag(child) == kTagResult) {
        word = NodeWideText(child);
        break;
      }
    }
    if (IsBlankText(word)) word.clear();
    if (word == u"SUCCESS") {
      state = kTransmitSuccess;
      return TRUE;
    }
    if (word == u"WAIT") {
      state = kTransmitWait;
      return TRUE;
    }
    if (word == u"FAIL_AUTHENTICATE") {
      state = kTransmitUnknown;
      return FALSE;
    }
  }
  state = kTransmitUnknown;
  return FALSE;
}
