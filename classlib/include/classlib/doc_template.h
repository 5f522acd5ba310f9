// Document templates: the classes of a document, its frame and its view,
// and how new documents are made from them.
//
// A single-document template holds at most one document. Its new document
// (OpenDocumentFile with no path) is made in this order: the document
// object, the frame object and its window (LoadFrame with the template's
// resource id, whose WM_CREATE makes the view), the frame as the
// application's main window when it has none, OnNewDocument, then
// InitialUpdateFrame. A document, frame or view that cannot be made ends the
// creation: what was made is destroyed and null is returned.
#pragma once

#include "classlib/frame_wnd.h"
#include "classlib/list.h"
#include "classlib/object.h"

class CDocument;

class CDocTemplate : public CObject {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  ~CDocTemplate() override = default;

  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  // A new document of the template's class; null when it cannot be made.
  virtual CDocument* CreateNewDocument();
  // A new frame with its view for the document; null when it cannot be made.
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);

  UINT m_nIDResource;

 protected:
  CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
               const CRuntimeClass* pViewClass);

  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                     const CRuntimeClass* pViewClass);
  // A document still held is deleted with the template.
  ~CSingleDocTemplate() override;

  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  // Only a new document (no path) is made; a path answers null.
  CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE) override;

 private:
  CDocument* m_pOnlyDoc = nullptr;
};
