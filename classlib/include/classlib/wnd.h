// CWnd: a window object bound to a window handle, and the message maps that
// route a window's messages to member functions.
//
// A window object is bound to its handle by Attach (or by CDialog when its
// dialog is made) and unbound by Detach or when the window is destroyed
// (WM_NCDESTROY, then PostNcDestroy). FromHandle answers the bound object,
// else a temporary object for the handle that lives until DeleteTempMap
// (which CDialog::DoModal runs when it returns).
//
// A window's messages go through its message map (classlib/cmd_target.h).
// A handler that wants the window's default answer too calls Default().
// Messages no map handles get the default answer; a command no map takes
// goes on where RouteCommand sends it (a frame: its view, the application).
#pragma once

#include <map>

#include "classlib/cmd_target.h"
#include "classlib/cstring.h"
#include "platform/base/types.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/drawing.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_types.h"

class CWnd;
class CDataExchange;
class CFrameWnd;
struct CCreateContext;

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }

  // Binds the object to a window (FALSE when it is bound already or the
  // handle is no window); Detach unbinds it and returns the handle.
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  static void DeleteTempMap();

  // ---- Creation ----
  // Makes the window: PreCreateWindow may change the creation record first
  // (FALSE refuses the window); the object is bound to the window from its
  // first message on, and its messages reach the message map, the rest
  // DefWindowProcW. A window whose class is none of the class library's is
  // bound only once CreateWindowExW returns. FALSE when no window was made.
  BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  // A child window of pParentWnd with the control id nID.
  virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  // Base: TRUE, the record unchanged.
  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  // Binds the object to an existing window and routes the window's messages
  // through the object's map (FALSE when the object is bound already or the
  // handle is no window); UnsubclassWindow gives the window its own
  // procedure back and unbinds it.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();
  // Makes a child control of a window class and subclasses it; FALSE when
  // the window could not be made.
  BOOL CreateControl(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                     CWnd* pParentWnd, UINT nID, DWORD dwExStyle = 0);

  // ---- The window calls, on m_hWnd ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SetWindowText(LPCWSTR lpszString);
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int nCmdShow);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  // The font the window draws with (WM_GETFONT / WM_SETFONT).
  HFONT GetFontHandle() const;
  void SetFontHandle(HFONT hFont, BOOL bRedraw = TRUE);
  BOOL IsWindowVisible() const;
  BOOL DestroyWindow();
  CWnd* SetFocus();
  CWnd* GetParent() const;
  // The frame window the window lies in (its nearest ancestor that is a
  // CFrameWnd); null when there is none.
  CFrameWnd* GetParentFrame() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // Removes the bits of dwRemove and adds those of dwAdd; FALSE when that
  // changes nothing. nFlags: SetWindowPos flags to apply the frame with (0:
  // none).
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  void GetClientRect(LPRECT lpRect) const;
  void GetWindowRect(LPRECT lpRect) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void Invalidate(BOOL bErase = TRUE);
  void UpdateWindow();
  // The window's system menu (GetSystemMenu).
  HMENU GetSystemMenu(BOOL bRevert) const;
  CWnd* GetDlgItem(int nID) const;
  void SetDlgItemText(int nID, LPCWSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  // Centres the window over pAlternateOwner, else its owner, else the work area.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = nullptr, UINT nType = MB_OK);

  // ---- Data exchange ----
  // Loads the members into the controls (FALSE) or reads and checks them
  // back (TRUE); FALSE when a value failed its check (the user was told).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX);

  // ---- Messages ----
  // A message of the window: the message map first, else the default.
  // `handled` says whether a map entry took it (and did not ask Default()).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Asks for the window's default answer to the message being handled, which
  // it gets once the handler returns (a dialog: DefDlgProcW's own).
  LRESULT Default();

  virtual void OnPaint();
  virtual HCURSOR OnQueryDragIcon();
  virtual void OnTimer(UINT_PTR nIDEvent);
  // The defaults of the frame's messages: each asks for the window's
  // default answer (Default()).
  int OnCreate(LPCREATESTRUCTW lpCreateStruct);
  void OnClose();
  void OnSysCommand(UINT nID, LPARAM lParam);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

  // Offers a message of the program's loop to the windows it is for, from
  // its own window up through its parents to the top-level window: the
  // first whose PreTranslateMessage answers TRUE takes it (the loop then
  // neither translates nor dispatches it).
  static BOOL WalkPreTranslateTree(MSG* pMsg);
  // The window is gone (WM_NCDESTROY): the application's main window ends
  // the program's loop (WM_QUIT) and is no longer the main window; the
  // object is unbound, then PostNcDestroy.
  void OnNcDestroyed();
  virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  // The window is gone: the object is unbound, then PostNcDestroy.
  virtual void PostNcDestroy();

 protected:
  // A command (WM_COMMAND) that the window's own map does not take; the
  // base takes none. A frame hands it on to its view and the application.
  virtual BOOL RouteCommand(UINT nID, int nCode);

 private:
  LRESULT Dispatch(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam);

  // A notification offered to its sender's object first; TRUE when it took it.
  BOOL ReflectNotify(LPARAM lParam, LRESULT* pResult);

  // The flag of the message being handled that Default() sets.
  bool* default_asked_ = nullptr;
};

// The window procedure of the class library's own window classes.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Registers the class library's window class of this module (once) for the
// given class style, cursor and background, and answers its name.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr);

// The message box of the class library: the application's name as caption.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK);
