// CView and CFormView.
#include "classlib/view.h"

#include <algorithm>

#include "classlib/dialog.h"
#include "classlib/document.h"
#include "classlib/frame_wnd.h"
#include "classlib/win_app.h"
#include "platform/user/dialog.h"
#include "platform/user/resource.h"
#include "platform/user/window_geometry.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFormView, CView)

CView::~CView() {
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate() {}

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs) {
  if (cs.style & static_cast<LONG>(WS_BORDER)) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~static_cast<LONG>(WS_BORDER);
  }
  return TRUE;
}

void CView::PostNcDestroy() { delete this; }

BOOL CFormView::Create(LPCWSTR, LPCWSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext) {
  CREATESTRUCTW cs{};
  cs.style = static_cast<LONG>(dwStyle | WS_CHILD);
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  if (!PreCreateWindow(cs)) return FALSE;
  if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr) pContext->m_pCurrentDoc->AddView(this);
  HWND made = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), cs.hwndParent,
                                   AfxDialogProc, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
  if (made == nullptr) {
    if (GetDocument() != nullptr) GetDocument()->RemoveView(this);
    return FALSE;
  }
  RECT window{};
  ::GetWindowRect(made, &window);
  m_totalDev = {window.right - window.left, window.bottom - window.top};
  // The template's own border and client edge give way to the record's.
  ModifyStyle(WS_BORDER | WS_CAPTION, static_cast<DWORD>(cs.style) & (WS_BORDER | WS_CAPTION));
  ModifyStyleEx(WS_EX_CLIENTEDGE, cs.dwExStyle & WS_EX_CLIENTEDGE);
  SetDlgCtrlID(static_cast<int>(nID));
  ::SetWindowPos(made, nullptr, cs.x, cs.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

void CFormView::OnInitialUpdate() { UpdateData(FALSE); }

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  return m_hWnd != nullptr && ::IsDialogMessageW(m_hWnd, pMsg);
}

void CFormView::ResizeParentToFit(BOOL bShrinkOnly) {
  CWnd* frame = GetParent();
  if (frame == nullptr || frame->m_hWnd == nullptr) return;
  RECT client{};
  frame->GetClientRect(&client);
  SIZE wanted = m_totalDev;
  if (bShrinkOnly) {
    wanted.cx = std::min<LONG>(wanted.cx, client.right - client.left);
    wanted.cy = std::min<LONG>(wanted.cy, client.bottom - client.top);
  }
  RECT outer{0, 0, wanted.cx, wanted.cy};
  ::AdjustWindowRectEx(&outer, frame->GetStyle(), FALSE, frame->GetExStyle());
  frame->SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
