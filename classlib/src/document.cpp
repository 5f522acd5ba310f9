// CDocument: its views and its end.
#include "classlib/document.h"

#include <algorithm>

#include "classlib/doc_template.h"
#include "classlib/view.h"

IMPLEMENT_DYNAMIC(CDocument, CObject)

namespace {
// Positions in a vector: the index of the next element plus one (null: the end).
POSITION PositionOf(std::size_t index, std::size_t size) {
  return index < size ? reinterpret_cast<POSITION>(index + 1) : nullptr;
}
}  // namespace

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views that outlive their document no longer point at it.
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::DeleteContents() {}

void CDocument::OnCloseDocument() {
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::AddView(CView* pView) {
  if (pView == nullptr || pView->m_pDocument == this) return;
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
  auto found = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (found == m_viewList.end()) return;
  m_viewList.erase(found);
  pView->m_pDocument = nullptr;
  if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const { return PositionOf(0, m_viewList.size()); }

CView* CDocument::GetNextView(POSITION& rPosition) const {
  const auto index = reinterpret_cast<std::size_t>(rPosition) - 1;
  if (rPosition == nullptr || index >= m_viewList.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = PositionOf(index + 1, m_viewList.size());
  return m_viewList[index];
}

void CDocument::SetTitle(LPCWSTR lpszTitle) { m_strTitle = lpszTitle; }
