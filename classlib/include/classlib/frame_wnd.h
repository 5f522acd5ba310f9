// CFrameWnd: the top-level window of a document/view program, holding its
// view.
//
// LoadFrame makes the window (PreCreateWindow may change its record) with
// the creation context as its creation parameter; WM_CREATE makes the
// client: the context's view (OnCreateClient, CreateView) with the control
// id AFX_IDW_PANE_FIRST, laid over the whole client area by RecalcLayout,
// which runs again at every WM_SIZE. InitialUpdateFrame gives the view its
// first showing (OnInitialUpdate), makes it the active view and, when asked,
// shows the frame. A frame deletes itself when its window is destroyed; its
// default close (WM_CLOSE) destroys it.
#pragma once

#include "classlib/wnd.h"

class CDocument;
class CDocTemplate;
class CView;

// What a frame makes its view from.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// The control id of a frame's view.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  CFrameWnd() = default;

  // Makes the frame: style dwDefaultStyle, the title of string nIDResource
  // (when the module has one), the context handed to WM_CREATE. FALSE when
  // no window was made.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                         CCreateContext* pContext = nullptr);
  // Base: the class library's frame class (arrow cursor) and the client
  // edge.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  // Lays the view (AFX_IDW_PANE_FIRST) over the whole client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  // Base: the context's view; FALSE when it could not be made.
  virtual BOOL OnCreateClient(LPCREATESTRUCTW lpcs, CCreateContext* pContext);
  // Makes a view of the context's class as a child with id nID; null when
  // it could not be made (the object is deleted then).
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew) { m_pViewActive = pViewNew; }
  CDocument* GetActiveDocument() const;

  void PostNcDestroy() override;

  // Base: the default creation, then the client and the layout; -1 when the
  // client could not be made.
  int OnCreate(LPCREATESTRUCTW lpCreateStruct);
  // Base: the frame is destroyed.
  void OnClose();

 protected:
  LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);
  // A command the frame's own map does not take goes to its active view,
  // then to the application.
  BOOL RouteCommand(UINT nID, int nCode) override;

  DECLARE_MESSAGE_MAP()

 private:
  CView* m_pViewActive = nullptr;
};
