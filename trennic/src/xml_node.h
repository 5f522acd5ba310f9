// CXmlNode: one element of a document's tree, whether built by a caller or
// parsed from a device's answer.
//
// A node has the name it was written with, the raw text of its start tag's
// attributes (never parsed), one text (what follows its start tag), the tag
// index of its name in the document's tag-name table (-1 when the name is
// not in it), flag bit 0 (encrypt the text with the document's date key when
// the node is written) and its children in document order, which it owns.
// A document's root is an unnamed container; every other node has a name.
#pragma once

#include "classlib/arrays.h"
#include "classlib/cstring.h"
#include "classlib/object.h"

class CMemXmlFile;

class CXmlNode : public CObject {
  DECLARE_DYNAMIC(CXmlNode)

 public:
  static constexpr DWORD kEncryptText = 0x1;

  CXmlNode() = default;
  ~CXmlNode() override;

  // Destroys the children and empties every field: tag index -1, flags 0,
  // no parent.
  void ClearNode();

  // Appends `child` (which the node then owns) and makes this node its
  // parent. On failure the child is destroyed and the exception goes on.
  void AddChild(CXmlNode* child);

  // The node and its subtree as XML (see the .cpp). `date_key` encrypts the
  // text of nodes marked kEncryptText; null or empty means no key, and then
  // a marked node with a text is refused (CInvalidArgException*) rather than
  // written in the clear.
  void WriteXml(CMemXmlFile& stream, const char* date_key) const;

  // The first node from `node` in document order that has a name, the tag
  // index (-1: any) and, with need_text, a non-empty text: the node itself
  // when test_self, then its children's subtrees (those behind start_after
  // only, when given), then, with climb, the later siblings' subtrees of each
  // node above it, but never above the top level of the document. Null when
  // there is none.
  static CXmlNode* FindInSubtree(CXmlNode* node, int tag, BOOL need_text, BOOL test_self,
                                 const CXmlNode* start_after, BOOL climb);

  int m_nTag = -1;
  CStringA m_strName;
  CStringA m_strAttributes;
  CStringA m_strText;
  DWORD m_dwFlags = 0;
  CXmlNode* m_pParent = nullptr;
  CArray<CXmlNode*, CXmlNode*> m_children;
};
