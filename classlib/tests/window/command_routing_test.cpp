// Commands through the message maps: the application's map carries out the
// new-file command of the program's start, and a frame hands the commands
// its own map does not take to its view, then to the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/command_line_info.h"
#include "classlib/doc_template.h"
#include "classlib/document.h"
#include "classlib/frame_wnd.h"
#include "classlib/view.h"
#include "classlib/win_app.h"

namespace {

constexpr UINT kFormTemplate = 210;
constexpr UINT kFrameResource = 212;
constexpr UINT kViewCommand = 0x8001;
constexpr UINT kFrameCommand = 0x8002;
constexpr UINT kNobodysCommand = 0x8003;

std::vector<std::string>& Taken() {
  static std::vector<std::string> taken;
  return taken;
}

class CRoutedDoc : public CDocument {
  DECLARE_DYNCREATE(CRoutedDoc)
};
IMPLEMENT_DYNCREATE(CRoutedDoc, CDocument)

class CRoutedFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CRoutedFrame)

 public:
  void OnFrameCommand() { Taken().push_back("frame"); }

 protected:
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRoutedFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRoutedFrame, CFrameWnd)
  ON_COMMAND(kFrameCommand, OnFrameCommand)
END_MESSAGE_MAP()

class CRoutedView : public CFormView {
  DECLARE_DYNCREATE(CRoutedView)

 public:
  CRoutedView() : CFormView(kFormTemplate) {}
  void OnViewCommand() { Taken().push_back("view"); }

 protected:
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRoutedView, CFormView)
BEGIN_MESSAGE_MAP(CRoutedView, CFormView)
  ON_COMMAND(kViewCommand, OnViewCommand)
END_MESSAGE_MAP()

class CRoutedApp : public CWinApp {
 public:
  CRoutedApp() : CWinApp(u"Routed") {}
  void OnMappedFileNew() {
    Taken().push_back("app new");
    OnFileNew();
  }
  void OnAbout() { Taken().push_back("app about"); }

 protected:
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRoutedApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, OnMappedFileNew)
  ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()

TEST(CommandRouting, TheApplicationsMapMakesTheFirstDocumentAndTakesWhatNoWindowTakes) {
  Taken().clear();
  CRoutedApp app;
  app.AddDocTemplate(new CSingleDocTemplate(kFrameResource, RUNTIME_CLASS(CRoutedDoc), RUNTIME_CLASS(CRoutedFrame),
                                            RUNTIME_CLASS(CRoutedView)));
  CCommandLineInfo info;
  ASSERT_TRUE(app.ProcessShellCommand(info));
  EXPECT_EQ(Taken(), std::vector<std::string>{"app new"}) << "the new-file command went through the map";
  ASSERT_NE(app.m_pMainWnd, nullptr);
  const HWND frame = app.m_pMainWnd->m_hWnd;

  const struct {
    UINT command;
    std::vector<std::string> taken;
  } cases[] = {
      {kFrameCommand, {"frame"}},
      {kViewCommand, {"view"}},
      {ID_APP_ABOUT, {"app about"}},
      {kNobodysCommand, {}},
  };
  for (const auto& c : cases) {
    Taken().clear();
    ::SendMessageW(frame, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
    EXPECT_EQ(Taken(), c.taken) << c.command;
  }
  // A command with another notification code is not the menu command.
  Taken().clear();
  ::SendMessageW(frame, WM_COMMAND, MAKEWPARAM(ID_APP_ABOUT, 1), 0);
  EXPECT_TRUE(Taken().empty());
  ::SendMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// Without a mapped new-file command the start makes its document all the same.
TEST(CommandRouting, AnApplicationWithoutAMapStillMakesItsFirstDocument) {
  CWinApp app(u"Unmapped");
  app.AddDocTemplate(new CSingleDocTemplate(kFrameResource, RUNTIME_CLASS(CRoutedDoc), RUNTIME_CLASS(CRoutedFrame),
                                            RUNTIME_CLASS(CRoutedView)));
  CCommandLineInfo info;
  ASSERT_TRUE(app.ProcessShellCommand(info));
  ASSERT_NE(app.m_pMainWnd, nullptr);
  ::SendMessageW(app.m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}

}  // namespace
