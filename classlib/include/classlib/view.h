// CView and CFormView: the windows that show a document inside a frame.
//
// A view is made by its frame from the creation context (frame_wnd.h): the
// context's document takes it into its list. A view deletes itself when its
// window is destroyed, and leaves its document then.
//
// A form view is a view whose window is a modeless child dialog of a
// dialog template: its controls come from the template, the dialog manager
// serves its keyboard (PreTranslateMessage), and its first showing
// (OnInitialUpdate) loads its members into the controls.
#pragma once

#include "classlib/wnd.h"

class CDocument;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  // The view's first showing, before its frame is shown; the base does
  // nothing of its own.
  virtual void OnInitialUpdate();
  // A bordered view gets the sunken client edge instead of its border.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void PostNcDestroy() override;

 protected:
  CView() = default;

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};

class CFormView : public CView {
  DECLARE_DYNAMIC(CFormView)

 public:
  // Makes the view's window on its template, as a child of pParentWnd with
  // the control id nID; its border and client edge follow PreCreateWindow's
  // record, its size the template. FALSE when the dialog could not be made.
  BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  // Base: UpdateData(FALSE).
  void OnInitialUpdate() override;
  // The dialog manager's keyboard for the view's controls.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Sizes the parent frame so that its client area is the template's size
  // exactly; with bShrinkOnly, only a frame larger than that shrinks.
  void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

  UINT m_nIDTemplate;

 protected:
  explicit CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

 private:
  SIZE m_totalDev{0, 0};  // the template's size in pixels
};
