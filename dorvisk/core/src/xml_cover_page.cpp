// CXmlCoverPage: the cover-page request and the reading of its answer.
#include "dorvisk/xml_cover_page.h"

#include "dorvisk/device_tags.h"
#include "dorvisk/program_log.h"

IMPLEMENT_DYNAMIC(CXmlCoverPage, CXmlBase)

namespace {
// The device's CODE for a list it could give.
constexpr int kCoverPageListCode = 600;
}  // namespace

// kind 0 asks for the private cover pages, 1 for the shared ones, and any other value for neither.
// The two CmdEndElement calls close PARAM, then JOB.
void CXmlCoverPage::BuildCoverPageRequest(LPCSTR user, LPCSTR password, int kind) {
  using namespace dorvisk;
  m_api.CmdReset(m_hCmd);
  // The form field makes the body multipart; the XML goes as "datafile".
  m_api.CmdAddFormField(m_hCmd, "version", "1");
  m_api.CmdBeginElement(m_hCmd, kTagJob);
  m_api.CmdAddElement(m_hCmd, kTagCommand, "LIST");
  m_api.CmdAddElement(m_hCmd, kTagType, "COVERPAGE");
  m_api.CmdBeginElement(m_hCmd, kTagParam);
  m_api.CmdAddElement(m_hCmd, kTagCoverPage, ".@");
  m_api.CmdAddElement(m_hCmd, kTagUserName, user);
  m_api.NodeSetEncrypt(m_api.CmdAddElement(m_hCmd, kTagPassword, password), TRUE);
  m_api.CmdAddIntElement(m_hCmd, kTagGetPrivateCoverPage, kind == 0 ? 1 : 0);
  m_api.CmdAddIntElement(m_hCmd, kTagGetSharedCoverPage, kind == 1 ? 1 : 0);
  m_api.CmdEndElement(m_hCmd);
  m_api.CmdEndElement(m_hCmd);
}

BOOL CXmlCoverPage::Recv(CoverPageArray& records) {
  using namespace dorvisk;
  int code = 0;
  // A missing CODE, or any CODE other than kCoverPageListCode, means the answer holds no list.
  if (!NodeInt(m_api.CmdFindFirst(m_hCmd, kTagCode), code) || code != kCoverPageListCode) return FALSE;
  HXMLNODE page = m_api.CmdFindFirst(m_hCmd, kTagCoverPage);
  if (!page) return FALSE;
  std::size_t filled = 0;
  // At most kMaxCoverPages COVERPAGE elements are looked at, skipped ones included. filled never
  // passes read, so it stays below that bound too.
  for (std::size_t read = 0; page && read < kMaxCoverPages; ++read, page = m_api.CmdFindNext(m_hCmd, kTagCoverPage)) {
    int id = -1;
    std::u16string name;
    for (int i = 0;; ++i) {
      const HXMLNODE child = m_api.NodeGetChild(page, i);
      if (!child) break;
      const int tag = m_api.NodeGetTag(child);
      if (tag == kTagName) {
        name = NodeWideText(child);
        // A blank name also drops any id read so far. An ID child after it sets id again, but the
        // empty name still skips the record.
        if (IsBlankText(name)) {
          name.clear();
          id = -1;
        }
      } else if (tag == kTagCoverPageId) {
        if (!NodeInt(child, id)) id = -1;
      }
    }
    // Records without an integer id or a non-blank name are skipped without leaving a gap, so kept
    // records fill the array from index 0.
    if (id == -1 || name.empty()) continue;
    records[filled].nID = id;
    records[filled].strName = CString(name.c_str(), static_cast<int>(name.size()));
    ++filled;
    dorvisk::LogPrintfFunc("CXmlCoverPage::Recv", u"AddData : CoverPageID=(%d) , CoverPageName=(%s)\n", id, name.c_str());
  }
  // TRUE even when no record was kept; untouched slots keep the values GetData cleared them to.
  return TRUE;
}

BOOL CXmlCoverPage::GetData(LPCSTR user, LPCSTR password, int kind, CoverPageArray& records) {
  dorvisk::LogPrintfFunc("CXmlCoverPage::GetData", u"Start! /UPCMD.CGI kind=%d user=%hs\n", kind, user ? user : "");
  // Every slot is reset first, so slots past the last kept record read as default-constructed.
  records.fill(__TAG_COVERPAGE__{});
  BOOL ok = FALSE;
  if (!Bind()) {
    dorvisk::LogPrintfFunc("CXmlCoverPage::GetData", u"the device-command library cannot be bound\n");
  } else if (!Open()) {
    dorvisk::LogPrintfFunc("CXmlCoverPage::GetData", u"Open failed\n");
  } else {
    BuildCoverPageRequest(user, password, kind);
    if (!SendCmd("/UPCMD.CGI")) {
      dorvisk::LogPrintfFunc("CXmlCoverPage::GetData", u"communication failure\n");
    } else {
      ok = Recv(records);
      dorvisk::LogPrintfFunc("CXmlCoverPage::GetData", u"%s\n", ok ? u"read the list" : u"the answer holds no list");
    }
  }
  // Runs on every path, so the library is loaded and freed on each call.
  CloseRequest();
  Unbind();
  dorvisk::LogPrintfFunc("CXmlCoverPage::GetData", u"End!\n");
  return ok;
}
