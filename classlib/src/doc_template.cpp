// Document templates and the application's new-file command.
#include "classlib/doc_template.h"

#include "classlib/command_line_info.h"
#include "classlib/document.h"
#include "classlib/view.h"
#include "classlib/win_app.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CObject)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* made = m_pDocClass != nullptr ? m_pDocClass->CreateObject() : nullptr;
  auto* document = DYNAMIC_DOWNCAST(CDocument, made);
  if (document == nullptr) {
    delete made;
    return nullptr;
  }
  AddDocument(document);
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* made = m_pFrameClass != nullptr ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, made);
  if (frame == nullptr) {
    delete made;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
    // A frame whose window never came has no end of its own to delete it.
    if (frame->m_hWnd == nullptr) delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc != nullptr) {
    CDocument* document = m_pOnlyDoc;
    RemoveDocument(document);
    delete document;
  }
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  return m_pOnlyDoc != nullptr ? reinterpret_cast<POSITION>(1) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* document = rPos == reinterpret_cast<POSITION>(1) ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return document;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible) {
  if (lpszPathName != nullptr || m_pOnlyDoc != nullptr) return nullptr;
  CDocument* document = CreateNewDocument();
  if (document == nullptr) return nullptr;
  // The frame's views join the document; until the frame stands, the
  // document must not close itself when a view that failed leaves it.
  document->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(document, nullptr);
  document->m_bAutoDelete = TRUE;
  if (frame == nullptr) {
    delete document;
    return nullptr;
  }
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd == nullptr) app->m_pMainWnd = frame;
  if (!document->OnNewDocument()) {
    frame->DestroyWindow();
    return nullptr;
  }
  InitialUpdateFrame(frame, document, bMakeVisible);
  return document;
}

// ---- The application's side (win_app.h) ----

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  m_templates.emplace_back(pTemplate);
  m_template_list.push_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_template_list.empty() ? nullptr : reinterpret_cast<POSITION>(1);
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& rPosition) const {
  const auto index = reinterpret_cast<std::size_t>(rPosition) - 1;
  if (rPosition == nullptr || index >= m_template_list.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = index + 1 < m_template_list.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return m_template_list[index];
}

void CWinApp::OnFileNew() {
  POSITION position = GetFirstDocTemplatePosition();
  CDocTemplate* first = GetNextDocTemplate(position);
  if (first != nullptr) first->OpenDocumentFile(nullptr);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      if (!OnCmdMsg(ID_FILE_NEW, 0)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileNothing:
      return TRUE;
    default:
      return FALSE;
  }
}
