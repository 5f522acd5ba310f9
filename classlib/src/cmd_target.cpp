#include "classlib/cmd_target.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig::kEnd}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig::kEnd; ++entry) {
      if (entry->nMessage != WM_COMMAND || entry->nSig != AfxSig::kVoid) continue;
      if (entry->nCode != static_cast<UINT>(nCode) || nID < entry->nID || nID > entry->nLastID) continue;
      (this->*entry->pfn)();
      return TRUE;
    }
  }
  return FALSE;
}
