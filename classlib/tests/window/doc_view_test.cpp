// The document/view classes: a single-document template's new document with
// its frame and form view, the first showing, and the end of all three when
// the frame closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/command_line_info.h"
#include "classlib/doc_template.h"
#include "classlib/document.h"
#include "classlib/frame_wnd.h"
#include "classlib/view.h"
#include "classlib/win_app.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_geometry.h"

namespace {

constexpr UINT kFormTemplate = 210;
constexpr UINT kFrameResource = 212;

// What the objects saw, in order.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

class CSampleDoc : public CDocument {
  DECLARE_DYNCREATE(CSampleDoc)

 public:
  CSampleDoc() { Events().push_back("doc made"); }
  ~CSampleDoc() override { Events().push_back("doc deleted"); }
  BOOL OnNewDocument() override {
    Events().push_back("new document");
    return CDocument::OnNewDocument();
  }
};
IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)

class CSampleFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CSampleFrame)

 public:
  ~CSampleFrame() override { Events().push_back("frame deleted"); }
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.style = static_cast<LONG>(WS_CAPTION | WS_SYSMENU);
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CSampleFrame, CFrameWnd)

// Closes its frame at its first showing when asked to.
bool g_close_at_first_showing = false;

class CSampleView : public CFormView {
  DECLARE_DYNCREATE(CSampleView)

 public:
  CSampleView() : CFormView(kFormTemplate) {}
  ~CSampleView() override { Events().push_back("view deleted"); }
  void OnInitialUpdate() override {
    Events().push_back("initial update");
    CFormView::OnInitialUpdate();
    GetParentFrame()->RecalcLayout();
    ResizeParentToFit(FALSE);
    if (g_close_at_first_showing) ::SendMessageW(GetParentFrame()->m_hWnd, WM_CLOSE, 0, 0);
  }
};
IMPLEMENT_DYNCREATE(CSampleView, CFormView)

class DocViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events().clear();
    g_close_at_first_showing = false;
    app_.AddDocTemplate(new CSingleDocTemplate(kFrameResource, RUNTIME_CLASS(CSampleDoc),
                                               RUNTIME_CLASS(CSampleFrame), RUNTIME_CLASS(CSampleView)));
  }
  // Whether a WM_QUIT waits in the thread's queue (and takes it away).
  static bool QuitPosted() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return true;
      DispatchMessageW(&msg);
    }
    return false;
  }
  CWinApp app_{u"DocView"};
};

TEST_F(DocViewTest, ANewDocumentComesWithItsFrameAndViewShownOnce) {
  CCommandLineInfo info;
  ASSERT_TRUE(app_.ProcessShellCommand(info));
  auto* frame = DYNAMIC_DOWNCAST(CSampleFrame, app_.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Events(), (std::vector<std::string>{"doc made", "new document", "initial update"}));
  EXPECT_TRUE(IsWindowVisible(frame->m_hWnd));
  char16_t title[32] = {};
  GetWindowTextW(frame->m_hWnd, title, 32);
  EXPECT_EQ(std::u16string(title), u"Form") << "the frame's title is its resource's string";

  // The template walk reaches the document, and the document its view.
  POSITION at = app_.GetFirstDocTemplatePosition();
  CDocTemplate* doc_template = app_.GetNextDocTemplate(at);
  ASSERT_NE(doc_template, nullptr);
  EXPECT_EQ(at, nullptr) << "one template";
  POSITION doc_at = doc_template->GetFirstDocPosition();
  CDocument* document = doc_template->GetNextDoc(doc_at);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(frame->GetActiveDocument(), document);
  POSITION view_at = document->GetFirstViewPosition();
  CView* view = document->GetNextView(view_at);
  EXPECT_EQ(view, frame->GetActiveView());
  EXPECT_EQ(view_at, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
  EXPECT_EQ(view->GetParentFrame(), frame);
  EXPECT_NE(::GetDlgItem(view->m_hWnd, 2121), nullptr) << "the view's controls come from its template";

  // The frame's client area is the template's size, and the view fills it.
  RECT client{}, view_rect{}, template_rect{0, 0, 200, 100};
  ::GetClientRect(frame->m_hWnd, &client);
  ::GetWindowRect(view->m_hWnd, &view_rect);
  ::MapDialogRect(view->m_hWnd, &template_rect);
  EXPECT_EQ(client.right, template_rect.right);
  EXPECT_EQ(client.bottom, template_rect.bottom);
  EXPECT_EQ(view_rect.right - view_rect.left, client.right);
  EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE) << "a bordered view shows the client edge instead";
  EXPECT_FALSE(view->GetStyle() & WS_BORDER);

  Events().clear();
  ::SendMessageW(frame->m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  EXPECT_EQ(Events(), (std::vector<std::string>{"view deleted", "doc deleted", "frame deleted"}));
  EXPECT_EQ(doc_template->GetFirstDocPosition(), nullptr);
  EXPECT_TRUE(QuitPosted()) << "the main window's end ends the program's loop";
}

TEST_F(DocViewTest, AViewThatClosesItsFrameAtItsFirstShowingFailsTheShellCommand) {
  g_close_at_first_showing = true;
  CCommandLineInfo info;
  EXPECT_FALSE(app_.ProcessShellCommand(info));
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  EXPECT_EQ(Events().back(), "frame deleted");
  EXPECT_TRUE(QuitPosted());
}

TEST(RuntimeClass, OnlyDynamicallyCreatableClassesAreMadeFromTheirRecord) {
  CObject* made = RUNTIME_CLASS(CSampleFrame)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(CFormView)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CSampleView)->m_pBaseClass, RUNTIME_CLASS(CFormView));
}

}  // namespace
