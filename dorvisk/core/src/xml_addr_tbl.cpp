// CXmlAddrTbl: the address-book and group requests and the reading of their
// answers. Only the elements the answer holds are read: its COUNT and
// GRPCOUNT are checked for form, never trusted for how many follow.
#include "dorvisk/xml_addr_tbl.h"

#include "dorvisk/device_tags.h"
#include "dorvisk/program_log.h"

// Registers CXmlAddrTbl as a CXmlBase kind for MFC's run-time class checks.
IMPLEMENT_DYNAMIC(CXmlAddrTbl, CXmlBase)

namespace {

// The address request and both group requests all post to this path.
constexpr char kAddressBookPath[] = "/cgi-bin/GetAddressBookList.cgi";

// The field each child of ADDRESS fills.
struct AddressChild {
  dorvisk::DeviceTag tag;
  // The index passed to __TAG_AI__::Field; the tests read fields 0 to 11.
  int field;
};
// Each child of ADDRESS is matched against every row, so row order does not matter. A tag with no
// row is ignored, and a tag met twice keeps its last text.
constexpr AddressChild kAddressChildren[] = {
    {dorvisk::kTagId, 0},   {dorvisk::kTagComp, 1}, {dorvisk::kTagCompKana, 2}, {dorvisk::kTagName, 3},
    {dorvisk::kTagNameKana, 4}, {dorvisk::kTagFax, 5}, {dorvisk::kTagMail, 6},
};
// The fields each child of GROUP fills after field 0 ("GID"); NAME fills
// both the group name and the name.
constexpr AddressChild kGroupChildren[] = {
    {dorvisk::kTagName, 7},      {dorvisk::kTagName, 3},      {dorvisk::kTagFaxId, 8},
    {dorvisk::kTagMailToId, 9},  {dorvisk::kTagMailCcId, 10}, {dorvisk::kTagMailBccId, 11},
};

// Built from the length, so the whole text counts, not just the part up to a first zero character.
CString ToCString(const std::u16string& text) { return CString(text.c_str(), static_cast<int>(text.size())); }

}  // namespace

// CmdReset drops whatever the document held, so one open command can be rebuilt for a second
// request. The two CmdEndElement calls close PARAM, then REQUEST.
void CXmlAddrTbl::BuildAddressRequest(LPCSTR user, LPCSTR password, bool personal, bool shared) {
  using namespace dorvisk;
  m_api.CmdReset(m_hCmd);
  m_api.CmdBeginElement(m_hCmd, kTagRequest);
  m_api.CmdAddElement(m_hCmd, kTagCommand, "GETADDRESSBOOKENTRIES");
  m_api.CmdBeginElement(m_hCmd, kTagParam);
  m_api.CmdAddElement(m_hCmd, kTagUserName, user);
  // The password goes encrypted with the request's date key.
  m_api.NodeSetEncrypt(m_api.CmdAddElement(m_hCmd, kTagPassword, password), TRUE);
  // personal and shared become 1/0 flags; if both are false, neither book is asked for.
  m_api.CmdAddIntElement(m_hCmd, kTagGetPrivateAddress, personal ? 1 : 0);
  m_api.CmdAddIntElement(m_hCmd, kTagGetSharedAddress, shared ? 1 : 0);
  m_api.CmdEndElement(m_hCmd);
  m_api.CmdEndElement(m_hCmd);
}

// Called once per item appended; without a callback it does nothing.
void CXmlAddrTbl::Step() const {
  if (m_pfnProgressStep) m_pfnProgressStep(m_hProgressWindow);
}

int CXmlAddrTbl::ReadAddressList(CAIList& list) {
  using namespace dorvisk;
  // A failure word ends the read before anything is appended, so a refused answer never adds its
  // entries.
  if (const int code = GetResultCode(); code != kAddressSuccess) return code;
  int count = 0;
  // A COUNT of 0 passes here; an answer with no ADDRESS then gives kAddressNoList.
  if (!NodeInt(m_api.CmdFindFirst(m_hCmd, kTagCount), count)) return kAddressNoList;
  HXMLNODE address = m_api.CmdFindFirst(m_hCmd, kTagAddress);
  if (!address) return kAddressNoList;
  for (; address; address = m_api.CmdFindNext(m_hCmd, kTagAddress)) {
    __TAG_AI__ item;
    for (int i = 0;; ++i) {
      const HXMLNODE child = m_api.NodeGetChild(address, i);
      if (!child) break;
      const int tag = m_api.NodeGetTag(child);
      for (const auto& row : kAddressChildren) {
        if (row.tag == tag) item.Field(row.field) = ToCString(NodeWideText(child));
      }
    }
    // Appended to whatever the list holds. GetData clears the list beforehand; the group reads do
    // not.
    list.AddTail(item);
    Step();
  }
  return kAddressSuccess;
}

int CXmlAddrTbl::ReadGroupList(CAIList& list) {
  using namespace dorvisk;
  if (const int code = GetResultCode(); code != kAddressSuccess) return code;
  int count = 0;
  // Unlike COUNT, a GRPCOUNT of 0 means no list even when GROUP elements follow.
  if (!NodeInt(m_api.CmdFindFirst(m_hCmd, kTagGrpCount), count) || count == 0) return kAddressNoList;
  HXMLNODE group = m_api.CmdFindFirst(m_hCmd, kTagGroup);
  if (!group) return kAddressNoList;
  for (; group; group = m_api.CmdFindNext(m_hCmd, kTagGroup)) {
    __TAG_AI__ item;
    // No kGroupChildren row writes field 0, so every group keeps this marker.
    item.Field(0) = kGroupItemId;
    for (int i = 0;; ++i) {
      const HXMLNODE child = m_api.NodeGetChild(group, i);
      if (!child) break;
      const int tag = m_api.NodeGetTag(child);
      for (const auto& row : kGroupChildren) {
        if (row.tag == tag) item.Field(row.field) = ToCString(NodeWideText(child));
      }
    }
    list.AddTail(item);
    Step();
  }
  return kAddressSuccess;
}

int CXmlAddrTbl::GetData(LPCSTR user, LPCSTR password, int kind, CAIList& list) {
  using namespace dorvisk;
  // Cleared at the start, so the list is empty after any failure.
  list.RemoveAll();
  LogPrintfFunc("CXmlAddrTbl::GetData", u"Start! %hs kind=%d user=%hs\n", kAddressBookPath, kind, user ? user : "");
  int result = kAddressRequestFailed;
  if (!Bind()) {
    LogPrintfFunc("CXmlAddrTbl::GetData", u"the device-command library cannot be bound\n");
  } else if (!Open()) {
    LogPrintfFunc("CXmlAddrTbl::GetData", u"Open failed\n");
  } else {
    // kind 0 asks for the personal book and 1 for the shared one; any other value sets neither
    // flag.
    BuildAddressRequest(user, password, kind == 0, kind == 1);
    if (!SendCmd(kAddressBookPath)) {
      LogPrintfFunc("CXmlAddrTbl::GetData", u"communication failure\n");
    } else {
      result = ReadAddressList(list);
      LogPrintfFunc("CXmlAddrTbl::GetData", u"read: result=%d records=%d\n", result, static_cast<int>(list.GetCount()));
    }
  }
  // Runs on every path, so each call loads and frees the device-command library afresh.
  CloseRequest();
  Unbind();
  LogPrintfFunc("CXmlAddrTbl::GetData", u"End(%d)\n", result);
  return result;
}

// Expects an open request already built by BuildAddressRequest. Entries are appended to list,
// which is not cleared.
int CXmlAddrTbl::SendGroupRequest(CAIList& list) {
  if (!SendCmd(kAddressBookPath)) {
    dorvisk::LogPrintfFunc("CXmlAddrTbl::GetDataGroupList", u"communication failure\n");
    return dorvisk::kAddressRequestFailed;
  }
  const int result = ReadGroupList(list);
  dorvisk::LogPrintfFunc("CXmlAddrTbl::GetDataGroupList", u"read: result=%d\n", result);
  return result;
}

int CXmlAddrTbl::GetDataGroupList(LPCSTR user, LPCSTR password, CAIList& personal, CAIList& shared) {
  using namespace dorvisk;
  LogPrintfFunc("CXmlAddrTbl::GetDataGroupList", u"Start! %hs user=%hs\n", kAddressBookPath, user ? user : "");
  int result = kAddressRequestFailed;
  if (!Bind()) {
    LogPrintfFunc("CXmlAddrTbl::GetDataGroupList", u"the device-command library cannot be bound\n");
  } else if (!Open()) {
    LogPrintfFunc("CXmlAddrTbl::GetDataGroupList", u"Open failed\n");
  } else {
    // One Open serves both posts; each rebuild resets the command document first.
    BuildAddressRequest(user, password, false, true);
    const int shared_result = SendGroupRequest(shared);
    BuildAddressRequest(user, password, true, false);
    const int personal_result = SendGroupRequest(personal);
    // Success on either side counts as success; otherwise the personal code is reported. For
    // example, shared FAIL_MACHINE_BUSY and personal no list give kAddressNoList.
    result = (personal_result == kAddressSuccess || shared_result == kAddressSuccess) ? kAddressSuccess
                                                                                        : personal_result;
  }
  CloseRequest();
  Unbind();
  LogPrintfFunc("CXmlAddrTbl::GetDataGroupList", u"End(%d)\n", result);
  return result;
}
