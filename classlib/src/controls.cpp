// The graphics objects and control objects whose members need more than
// one call (CBitmap, CImageList, CTabCtrl), and CEdit's class record.
#include "classlib/controls.h"

#include "classlib/win_app.h"
#include "platform/user/resource.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  DeleteObject();
  m_hObject = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
  return m_hObject != nullptr;
}

BOOL CBitmap::DeleteObject() {
  if (!m_hObject) return FALSE;
  BOOL deleted = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return deleted;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  DeleteImageList();
  m_hImageList = ::ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
  return m_hImageList != nullptr;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return pbmImage ? ::ImageList_AddMasked(m_hImageList, pbmImage->m_hObject, crMask) : -1;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  BOOL destroyed = ::ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  return destroyed;
}

LONG CTabCtrl::InsertItem(int nItem, LPCWSTR lpszItem) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(lpszItem);
  return static_cast<LONG>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}
