#include "xml_node.h"

#include "mem_xml_file.h"

IMPLEMENT_DYNAMIC(CXmlNode, CObject)

CXmlNode::~CXmlNode() { ClearNode(); }

void CXmlNode::ClearNode() {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) delete m_children[i];
  m_children.RemoveAll();
  m_strName.Empty();
  m_strAttributes.Empty();
  m_strText.Empty();
  m_nTag = -1;
  m_dwFlags = 0;
  m_pParent = nullptr;
}

void CXmlNode::AddChild(CXmlNode* child) {
  try {
    m_children.Add(child);
  } catch (CException*) {
    delete child;
    throw;
  }
  child->m_pParent = this;
}

// A document is the declaration line, its elements on one line without any
// white space between them, and a final CR LF:
//
//   <?xml version="1.0" encoding="UTF-8"?> CR LF <A><B>x</B></A> CR LF
void CXmlNode::WriteXml(CMemXmlFile& stream, const char* date_key) const {
  if (m_pParent == nullptr) {
    stream.WriteDeclaration();
    stream.Write("\r\n", 2);
  }
  if (!m_strName.IsEmpty()) {
    stream.WriteTag(CMemXmlFile::kStartTag, m_strName, m_strAttributes);
    // A marked node always gets its text, encrypted even when empty, so that
    // an empty password still reaches the device as a cipher text.
    if (m_dwFlags & kEncryptText)
      stream.WriteSecretText(m_strText, date_key);
    else if (!m_strText.IsEmpty())
      stream.WriteText(m_strText, nullptr);
  }
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) m_children[i]->WriteXml(stream, date_key);
  if (!m_strName.IsEmpty()) stream.WriteTag(CMemXmlFile::kEndTag, m_strName, nullptr);
  if (m_pParent == nullptr) stream.Write("\r\n", 2);
}

CXmlNode* CXmlNode::FindInSubtree(CXmlNode* node, int tag, BOOL need_text, BOOL test_self,
                                  const CXmlNode* start_after, BOOL climb) {
  while (node != nullptr) {
    if (test_self && !node->m_strName.IsEmpty() && (tag == -1 || node->m_nTag == tag) &&
        (!need_text || !node->m_strText.IsEmpty())) {
      return node;
    }
    INT_PTR first = 0;
    if (start_after != nullptr) {
      first = node->m_children.GetSize();
      for (INT_PTR i = 0; i < node->m_children.GetSize(); ++i) {
        if (node->m_children[i] == start_after) {
          first = i + 1;
          break;
        }
      }
    }
    for (INT_PTR i = first; i < node->m_children.GetSize(); ++i) {
      if (CXmlNode* found = FindInSubtree(node->m_children[i], tag, need_text, TRUE, nullptr, FALSE)) return found;
    }
    // Climbing ends below the root: the later siblings of a top-level element
    // belong to no search that started inside it.
    if (!climb || node->m_pParent == nullptr || node->m_pParent->m_pParent == nullptr) return nullptr;
    start_after = node;
    node = node->m_pParent;
    test_self = FALSE;
  }
  return nullptr;
}
