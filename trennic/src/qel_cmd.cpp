#include "qel_cmd.h"

#include <memory>

#include "codec.h"
#include "error_mapping.h"
#include "module_log.h"
#include "qel_cmd_run.h"
#include "source_units.h"
#include "xml_text.h"

IMPLEMENT_DYNAMIC(CQelCmd, CObject)

using trennic::kUnitQelCmd;

CQelCmd* CQelCmd::Create(const char* const* tag_names) {
  try {
    return new CQelCmd(tag_names);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return nullptr;
}

CQelCmd::CQelCmd(const char* const* tag_names) : m_ppTagNames(tag_names) {
  if (tag_names != nullptr) {
    while (tag_names[m_nTagCount] != nullptr) ++m_nTagCount;
  }
  m_pRoot = new CXmlNode;
  m_pCurrent = m_pRoot;
  m_nUserValue = 0;
  Reset();
  trennic::LogOpen();
}

CQelCmd::~CQelCmd() {
  CloseBody();
  delete m_pRoot;
}

void CQelCmd::Record(const CException* exception, int line) {
  if (m_dwLastError == 0) m_dwLastError = trennic::ErrorFromException(exception);
  trennic::LogException(exception, line, kUnitQelCmd);
}

void CQelCmd::Reset() {
  CloseBody();
  m_strDataPath.Empty();
  m_dwDataOffset = 0;
  m_dwRemaining = 0;
  m_dwRequestedLength = 0;
  m_dwLastError = 0;
  m_strDateKey.Empty();
  m_astrFormNames.RemoveAll();
  m_astrFormValues.RemoveAll();
  m_pRoot->ClearNode();
  m_pCurrent = m_pRoot;
}

void CQelCmd::CloseBody() {
  delete m_pHead;
  m_pHead = nullptr;
  delete m_pTail;
  m_pTail = nullptr;
  m_pFileScan.reset();
  if (m_pDataFile != nullptr) {
    try {
      m_pDataFile->Close();
    } catch (CException* e) {
      trennic::LogException(e, __LINE__, kUnitQelCmd);
      e->Delete();
    }
    delete m_pDataFile;
    m_pDataFile = nullptr;
  }
}

void CQelCmd::SetDataFile(const char* path) {
  if (path == nullptr || *path == 0) return;
  Run(__LINE__, false, [&] { m_strDataPath = path; });
}

void CQelCmd::SetDataRange(DWORD offset, DWORD length) {
  if (offset != 0) m_dwDataOffset = offset;
  if (length != 0) m_dwRequestedLength = length;
}

void CQelCmd::AddFormField(const char* name, const char* value) {
  Run(__LINE__, false, [&] {
    m_astrFormNames.Add(CStringA(name));
    // Names and values stay pairs, also when the value cannot be stored.
    try {
      m_astrFormValues.Add(CStringA(value));
    } catch (CException*) {
      m_astrFormNames.RemoveAt(m_astrFormNames.GetUpperBound());
      throw;
    }
  });
}

void CQelCmd::SetDateKey(const char* date_key) {
  Run(__LINE__, false, [&] { m_strDateKey = date_key; });
}

CXmlNode* CQelCmd::AddChildNode(int tag, const char* text) {
  if (tag < 0 || tag >= m_nTagCount || m_ppTagNames[tag] == nullptr || *m_ppTagNames[tag] == 0) return nullptr;
  CXmlNode* added = nullptr;
  Run(__LINE__, false, [&] {
    std::unique_ptr<CXmlNode> node(new CXmlNode);
    node->m_strName = m_ppTagNames[tag];
    node->m_nTag = tag;
    node->m_strText = text;
    m_pCurrent->AddChild(node.get());
    added = node.release();
  });
  return added;
}

CXmlNode* CQelCmd::AddParsedNode(const CStringA& name, const CStringA& attributes, const char* text) {
  if (name.IsEmpty()) return nullptr;
  std::unique_ptr<CXmlNode> node(new CXmlNode);
  node->m_strName = name;
  node->m_strAttributes = attributes;
  node->m_nTag = m_ppTagNames != nullptr ? trennic::TagIndexFromName(name, m_ppTagNames) : -1;
  node->m_strText = text;
  m_pCurrent->AddChild(node.get());
  return node.release();
}

CXmlNode* CQelCmd::BeginElement(int tag) {
  CXmlNode* node = AddChildNode(tag, nullptr);
  if (node != nullptr) m_pCurrent = node;
  return node;
}

CXmlNode* CQelCmd::AddIntElement(int tag, int value) {
  CXmlNode* added = nullptr;
  Run(__LINE__, false, [&] { added = AddChildNode(tag, trennic::FormatDecimal(value)); });
  return added;
}

CXmlNode* CQelCmd::AddHexElement(int tag, DWORD value, DWORD flags) {
  CXmlNode* added = nullptr;
  Run(__LINE__, false, [&] { added = AddChildNode(tag, trennic::FormatHex(value, flags)); });
  return added;
}

CXmlNode* CQelCmd::EndElement() {
  if (m_pCurrent == m_pRoot) return nullptr;
  CXmlNode* ended = m_pCurrent;
  m_pCurrent = ended->m_pParent != nullptr ? ended->m_pParent : m_pRoot;
  return ended;
}

CXmlNode* CQelCmd::FindFirst(int tag) {
  CXmlNode* found = CXmlNode::FindInSubtree(m_pRoot, tag, FALSE, TRUE, nullptr, FALSE);
  m_pCurrent = found != nullptr ? found : m_pRoot;
  return found;
}

CXmlNode* CQelCmd::FindNext(int tag) {
  if (m_pCurrent == m_pRoot) return nullptr;
  CXmlNode* found = CXmlNode::FindInSubtree(m_pCurrent, tag, FALSE, FALSE, nullptr, TRUE);
  m_pCurrent = found != nullptr ? found : m_pRoot;
  return found;
}

namespace {

bool AnyMarked(const CXmlNode* node) {
  if (node->m_dwFlags & CXmlNode::kEncryptText) return true;
  for (INT_PTR i = 0; i < node->m_children.GetSize(); ++i) {
    if (AnyMarked(node->m_children[i])) return true;
  }
  return false;
}

}  // namespace

bool CQelCmd::HoldsEncryptedText() const { return AnyMarked(m_pRoot); }

CStringA CQelCmd::UrlEncodeValue(const CStringA& text) {
  if (text.IsEmpty()) return CStringA();
  CStringA utf8;
  int result = trennic::RunCodec(trennic::CodecText::kMbcsToUtf8, text.GetView(), utf8);
  if (result != FENNOR_SUCCESS) {
    trennic::LogFormat(false, "%s(%d) : %s Error(%d)\r\n", kUnitQelCmd, __LINE__, "QelMBCSToUTF8", result);
    return CStringA();
  }
  CStringA encoded;
  result = trennic::RunCodec(trennic::CodecText::kUrlEncode, utf8.GetView(), encoded);
  if (result != FENNOR_SUCCESS) {
    trennic::LogFormat(false, "%s(%d) : %s Error(%d)\r\n", kUnitQelCmd, __LINE__, "QelURLEncode", result);
    return CStringA();
  }
  return encoded;
}

CStringA CQelCmd::QueryText() const {
  CStringA query;
  for (INT_PTR i = 0; i < m_astrFormNames.GetSize(); ++i) {
    if (i >= m_astrFormValues.GetSize()) AfxThrowInvalidArgException();
    const CStringA name = UrlEncodeValue(m_astrFormNames[i]);
    if (name.IsEmpty()) continue;
    if (!query.IsEmpty()) query += '&';
    query += name;
    query += '=';
    query += UrlEncodeValue(m_astrFormValues[i]);
  }
  return query;
}

BOOL CQelCmd::BuildQuery(CStringA& text) {
  m_dwLastError = 0;
  return Run(__LINE__, false, [&] { text = QueryText(); });
}

BOOL CQelCmd::BuildUrlQuery(int method, const char* url, CStringA& out_url, CStringA& query) {
  m_dwLastError = 0;
  return Run(__LINE__, false, [&] {
    query = QueryText();
    out_url = url;
    if (method == kMethodGet && !query.IsEmpty()) {
      out_url += '?';
      out_url += query;
      query.Empty();
    }
  });
}
