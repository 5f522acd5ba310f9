// Reading a device's answer into a document's tree.
#include "classlib/exceptions.h"
#include "module_log.h"
#include "qel_cmd.h"
#include "qel_cmd_run.h"
#include "source_units.h"

using trennic::kUnitQelCmd;

namespace {

constexpr char kTooDeep[] = "The answer nests its elements too deeply.";

void LogParsedNode(const CXmlNode& node) {
  const bool attributes = !node.m_strAttributes.IsEmpty();
  const bool text = !node.m_strText.IsEmpty();
  if (attributes && text) {
    trennic::LogFormat(false, "TAG=%s(%d) ATTR=%s Text=%s\r\n", node.m_strName, node.m_nTag, node.m_strAttributes,
                       node.m_strText);
  } else if (attributes) {
    trennic::LogFormat(false, "TAG=%s(%d) ATTR=%s\r\n", node.m_strName, node.m_nTag, node.m_strAttributes);
  } else if (text) {
    trennic::LogFormat(false, "TAG=%s(%d) Text=%s\r\n", node.m_strName, node.m_nTag, node.m_strText);
  } else {
    trennic::LogFormat(false, "TAG=%s(%d)\r\n", node.m_strName, node.m_nTag);
  }
}

}  // namespace

BOOL CQelCmd::ParseBuffer(const BYTE* data, DWORD length) {
  m_dwLastError = 0;
  CMemXmlFile stream;
  if (!Run(__LINE__, false, [&] { stream.Write(data, length); })) return FALSE;
  stream.SeekToBegin();
  return ParseAnswer(stream);
}

BOOL CQelCmd::ParseAnswer(CMemXmlFile& stream) {
  m_pRoot->ClearNode();
  m_pCurrent = m_pRoot;
  m_dwLastError = 0;
  return Run(__LINE__, false, [&] {
    stream.SeekToBegin();
    trennic::LogFormat(true, "---- result ----\r\n");
    // The depth of the current node; the root's children are at depth 1.
    int depth = 0;
    CStringA name;
    CStringA attributes;
    CStringA text;
    for (;;) {
      const int kind = stream.ReadToken(name, attributes);
      if (kind == CMemXmlFile::kEndOfStream) break;
      if (kind == CMemXmlFile::kStartTag || kind == CMemXmlFile::kEmptyElementTag) {
        if (kind == CMemXmlFile::kStartTag) stream.ReadText(text);
        if (depth >= kMaxDepth) {
          trennic::LogProcessError(__LINE__, kUnitQelCmd, kTooDeep);
          AfxThrowInvalidArgException();
        }
        CXmlNode* node = AddParsedNode(name, attributes, kind == CMemXmlFile::kStartTag ? text.GetString() : nullptr);
        if (node == nullptr) AfxThrowInvalidArgException();
        LogParsedNode(*node);
        if (kind == CMemXmlFile::kStartTag) {
          m_pCurrent = node;
          ++depth;
        }
      } else if (kind == CMemXmlFile::kEndTag) {
        if (m_pCurrent == m_pRoot || m_pCurrent->m_strName.CompareNoCase(name) != 0) AfxThrowInvalidArgException();
        m_pCurrent = m_pCurrent->m_pParent != nullptr ? m_pCurrent->m_pParent : m_pRoot;
        --depth;
      }
      // Declarations and other markup carry nothing for the tree.
    }
    trennic::LogFormat(false, "----------------\r\n");
    // Every element closed, and at least one.
    if (m_pCurrent != m_pRoot || m_pRoot->m_children.IsEmpty()) AfxThrowInvalidArgException();
  });
}
