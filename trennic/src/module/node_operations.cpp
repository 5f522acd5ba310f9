// The table's node operations (slots 21 to 31).
#include "export_shield.h"
#include "operations.h"
#include "xml_text.h"

using trennic::HandleOf;
using trennic::NodeOf;
using trennic::Shield;
using trennic::TextOf;

TRENNIC_EXPORT HXMLNODE WINAPI NodeGetParent(HXMLNODE hNode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return nullptr;
  return HandleOf(NodeOf(hNode)->m_pParent);
}

TRENNIC_EXPORT HXMLNODE WINAPI NodeGetChild(HXMLNODE hNode, int nIndex) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return nullptr;
  const CXmlNode* node = NodeOf(hNode);
  if (nIndex < 0 || nIndex >= node->m_children.GetSize()) return nullptr;
  return HandleOf(node->m_children[nIndex]);
}

TRENNIC_EXPORT int WINAPI NodeGetChildCount(HXMLNODE hNode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return 0;
  return static_cast<int>(NodeOf(hNode)->m_children.GetSize());
}

TRENNIC_EXPORT int WINAPI NodeGetTag(HXMLNODE hNode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return -1;
  return NodeOf(hNode)->m_nTag;
}

TRENNIC_EXPORT void WINAPI NodeSetText(HXMLNODE hNode, LPCSTR pszText) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return;
  Shield(__LINE__, [&] { NodeOf(hNode)->m_strText = TextOf(pszText); });
}

TRENNIC_EXPORT LPCSTR WINAPI NodeGetText(HXMLNODE hNode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return nullptr;
  return NodeOf(hNode)->m_strText.GetString();
}

TRENNIC_EXPORT BOOL WINAPI NodeGetInt(HXMLNODE hNode, int* pnValue) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr || pnValue == nullptr) return FALSE;
  return trennic::ParseNodeInt(NodeOf(hNode)->m_strText.GetString(), *pnValue);
}

TRENNIC_EXPORT BOOL WINAPI NodeGetHex(HXMLNODE hNode, LPDWORD pdwValue) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr || pdwValue == nullptr) return FALSE;
  return trennic::ParseNodeHex(NodeOf(hNode)->m_strText.GetString(), *pdwValue);
}

TRENNIC_EXPORT void WINAPI NodeSetAttributes(HXMLNODE hNode, LPCSTR pszAttributes) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return;
  Shield(__LINE__, [&] { NodeOf(hNode)->m_strAttributes = TextOf(pszAttributes); });
}

TRENNIC_EXPORT LPCSTR WINAPI NodeGetAttributes(HXMLNODE hNode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return nullptr;
  return NodeOf(hNode)->m_strAttributes.GetString();
}

TRENNIC_EXPORT void WINAPI NodeSetEncrypt(HXMLNODE hNode, BOOL bEncrypt) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hNode == nullptr) return;
  CXmlNode* node = NodeOf(hNode);
  if (bEncrypt) {
    node->m_dwFlags |= CXmlNode::kEncryptText;
  } else {
    node->m_dwFlags &= ~CXmlNode::kEncryptText;
  }
}
