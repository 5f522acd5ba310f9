/*
 * Builds and drives the send dialog's main frame. PreCreateWindow forces the fixed style and
 * strips any menu, and OnCreate adds the About item to the system menu. The busy and idle messages
 * from the address and cover fetches flip m_bBusy, which OnSetCursor turns into the wait cursor.
 * OnClose writes "Cancel" to a free instance of the job pipe before the frame closes.
 */
#include "main_frame.h"

#include "about_dialog.h"
#include "dorvisk/job_pipe_client.h"
#include "dorvisk/program_log.h"
#include "dorvisk_app.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "platform/user/cursor.h"
#include "platform/user/menu.h"

namespace dorvisk {

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CLOSE()
  ON_WM_CREATE()
  ON_WM_SYSCOMMAND()
  ON_WM_SETCURSOR()
  ON_MESSAGE(kMsgAddressIdle, OnIdle)
  ON_MESSAGE(kMsgCoverIdle, OnIdle)
  ON_MESSAGE(kMsgAddressBusy, OnBusy)
  ON_MESSAGE(kMsgCoverBusy, OnBusy)
END_MESSAGE_MAP()

namespace {
constexpr char kCloseTag[] = "CMainFrame::OnClose";

CDorviskApp* App() { return static_cast<CDorviskApp*>(AfxGetApp()); }
}  // namespace

CMainFrame::CMainFrame() { LogPrintfFunc("CMainFrame::CMainFrame", u"Start!\n"); }

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  constexpr char kTag[] = "CMainFrame::PreCreateWindow";
  LogPrintfFunc(kTag, u"Start!\n");
  if (!CFrameWnd::PreCreateWindow(cs)) {
    LogPrintfFunc(kTag, u"End!(FALSE)\n");
    return FALSE;
  }
  // The whole style is replaced, not merged, so any style bits the base class set are dropped.
  cs.style = static_cast<LONG>(kMainFrameStyle);
  // The frame shows no menu, so a menu handle from the base class is destroyed; clearing cs.hMenu
  // keeps the window from being created with it.
  if (cs.hMenu != nullptr) {
    DestroyMenu(cs.hMenu);
    cs.hMenu = nullptr;
  }
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  LogPrintfFunc(kTag, u"End!(TRUE)\n");
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCTW lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  HMENU menu = GetSystemMenu(FALSE);
  if (menu != nullptr) {
    // This is skipped when the system menu cannot be had. The item's text comes from the strings
    // loaded at start-up.
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, App()->m_UIString.AboutMenuItem().GetString());
  }
  return 0;
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  if (nID == IDM_ABOUTBOX) {
    CAboutDlg about(App()->m_UIString);
    about.DoModal();
  }
  // Every command, the About item included, goes on to the base class after the box closes.
  CFrameWnd::OnSysCommand(nID, lParam);
}

BOOL CMainFrame::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_bBusy) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // Returning TRUE stops the base class from setting its own cursor over the wait cursor,
    // whatever the hit test.
    return TRUE;
  }
  return CFrameWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CMainFrame::SetBusy(BOOL busy) {
  m_bBusy = busy;
  // The frame is asked for its cursor again, as a move of the mouse over it
  // would.
  PostMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, 0x0200));
}

LRESULT CMainFrame::OnBusy(WPARAM, LPARAM) {
  SetBusy(TRUE);
  return 1;
}

LRESULT CMainFrame::OnIdle(WPARAM, LPARAM) {
  SetBusy(FALSE);
  return 1;
}

void CMainFrame::OnClose() {
  LogPrintfFunc(kCloseTag, u"Start!\n");
  CDorviskApp* app = App();
  const WORD local_id = app->GetPipeNameLocalID();
  LogPrintfFunc(kCloseTag, u"nPipeNameLocalID=%d\n", static_cast<int>(local_id));
  const std::u16string name = JobPipeName(app->GetServerName(), local_id);
  LogPrintfFunc(kCloseTag, u"name=%s\n", name);
  HANDLE pipe = OpenFreeJobPipe(kCloseTag, name);
  // If no free pipe instance opens, the frame closes without answering. The 6 bytes written are
  // the word without a terminator.
  if (pipe != INVALID_HANDLE_VALUE) {
    LogPrintfFunc(kCloseTag, u"Cancel\n");
    DWORD written = 0;
    WriteFile(pipe, "Cancel", 6, &written, nullptr);
    CloseHandle(pipe);
  }
  CFrameWnd::OnClose();
  LogPrintfFunc(kCloseTag, u"Close!\n");
}

}  // namespace dorvisk
