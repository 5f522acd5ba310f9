// CDocument: the data of a document/view program, shown by its views.
//
// A document keeps the list of its views; a view joins it when it is made
// for the document and leaves when it is destroyed. When its last view has
// left, a document with m_bAutoDelete (the default) closes: DeleteContents,
// then it deletes itself. A document made by a template belongs to it until
// it is deleted.
#pragma once

#include <vector>

#include "classlib/cstring.h"
#include "classlib/list.h"
#include "classlib/object.h"

class CView;
class CDocTemplate;

class CDocument : public CObject {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument();
  ~CDocument() override;

  // A new, empty document: DeleteContents and the modified flag cleared;
  // TRUE.
  virtual BOOL OnNewDocument();
  // Empties the document's data; the base has none.
  virtual void DeleteContents();
  // Closes the document: DeleteContents, then, with m_bAutoDelete, delete.
  virtual void OnCloseDocument();

  void AddView(CView* pView);
  void RemoveView(CView* pView);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& rPosition) const;

  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCWSTR lpszTitle);
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  BOOL m_bAutoDelete = TRUE;
  CDocTemplate* m_pDocTemplate = nullptr;

 private:
  std::vector<CView*> m_viewList;
  CString m_strTitle;
  BOOL m_bModified = FALSE;
};
