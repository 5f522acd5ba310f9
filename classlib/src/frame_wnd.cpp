// CFrameWnd: the frame window, its view and its layout.
#include "classlib/frame_wnd.h"

#include "classlib/document.h"
#include "classlib/view.h"
#include "classlib/win_app.h"
#include "platform/user/cursor.h"
#include "platform/user/resource.h"
#include "platform/user/window_geometry.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_SIZE, OnSizeMessage)
END_MESSAGE_MAP()

CFrameWnd* CWnd::GetParentFrame() const {
  for (HWND hwnd = m_hWnd ? ::GetParent(m_hWnd) : nullptr; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, FromHandlePermanent(hwnd))) return frame;
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (cs.lpszClass == nullptr) {
    cs.lpszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
  }
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  CString title;
  WCHAR text[256] = {};
  if (::LoadStringW(AfxGetResourceHandle(), nIDResource, text, 256) > 0) title = text;
  return CreateEx(0, nullptr, title.GetString(), dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

int CFrameWnd::OnCreate(LPCREATESTRUCTW lpCreateStruct) {
  auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
  if (!OnCreateClient(lpCreateStruct, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTW, CCreateContext* pContext) {
  if (pContext == nullptr || pContext->m_pNewViewClass == nullptr) return TRUE;
  return CreateView(pContext) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CObject* made = pContext->m_pNewViewClass->CreateObject();
  auto* view = DYNAMIC_DOWNCAST(CWnd, made);
  if (view == nullptr) {
    delete made;
    return nullptr;
  }
  const RECT nowhere{0, 0, 0, 0};
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, nowhere, this, nID, pContext)) {
    // A view whose window was never made has no end of its own to delete it.
    if (view->m_hWnd == nullptr) delete view;
    return nullptr;
  }
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  HWND view = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
  if (view == nullptr) return;
  RECT client{};
  GetClientRect(&client);
  ::SetWindowPos(view, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CFrameWnd::OnSizeMessage(WPARAM, LPARAM) {
  RecalcLayout();
  Default();
  return 0;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
  CView* view = GetActiveView();
  if (view == nullptr) {
    view = DYNAMIC_DOWNCAST(CView, FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST))));
  }
  const HWND frame = m_hWnd;
  if (view != nullptr) {
    SetActiveView(view);
    view->OnInitialUpdate();
  }
  // The first showing may have closed the frame (and deleted it).
  if (!::IsWindow(frame)) return;
  if (bMakeVisible) {
    ShowWindow(SW_SHOW);
    UpdateWindow();
  }
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

BOOL CFrameWnd::RouteCommand(UINT nID, int nCode) {
  if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(nID, nCode);
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::PostNcDestroy() { delete this; }
