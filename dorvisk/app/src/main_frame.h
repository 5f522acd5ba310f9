// CMainFrame: the send dialog's main window. A fixed-size frame without a
// menu around the send view, with the About item in its system menu; it
// shows the wait cursor while the worker thread's device fetches run
// (between each busy and idle message) and tells the driver "Cancel" on
// every close, so that a job never waits for a dialog that has gone.
#pragma once

#include "classlib/frame_wnd.h"
#include "dorvisk/device_worker.h"

namespace dorvisk {

// The system-menu item of the about box.
inline constexpr UINT IDM_ABOUTBOX = 100;
// The frame's fixed style: caption, system menu and minimize box; no sizing
// border, no maximize box.
inline constexpr DWORD kMainFrameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  BOOL m_bBusy = FALSE;

 protected:
  int OnCreate(LPCREATESTRUCTW lpCreateStruct);
  void OnSysCommand(UINT nID, LPARAM lParam);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnClose();
  LRESULT OnBusy(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdle(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void SetBusy(BOOL busy);
};

}  // namespace dorvisk
