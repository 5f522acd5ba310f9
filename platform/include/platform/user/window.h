// Windows: creation and destruction, window procedures and subclassing, the
// window's longs and extra bytes, the window tree, text, enabled and visible
// state, enumeration.
//
// The model. A window belongs to the thread that created it: its procedure
// runs only there (SendMessageW from another thread waits for that thread,
// message_queue.h), and only that thread may destroy it. Every window has a
// parent in the tree: a child window (WS_CHILD) the window it was created in,
// a top-level window the desktop (GetDesktopWindow), a message-only window
// (created with HWND_MESSAGE as parent) a root of its own that is never shown
// and never enumerated. A top-level window may have an owner: the window
// given as its parent at creation, or that window's top-level ancestor when
// it is a child. Siblings are kept in Z order, the topmost first: a new child
// goes to the bottom (so children enumerate in creation order), a new
// top-level window to the top of its group (WS_EX_TOPMOST windows above all
// others). Handles are never reused within a process, so a stale handle stays
// invalid (IsWindow FALSE). The model knows no toolkit: a view (window_view.h)
// is told what changes and shows it.
//
// Procedures are called with no lock held; a procedure may create, change or
// destroy windows, send messages, and run a message loop of its own.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_styles.h"
#include "platform/user/window_types.h"

// CreateWindowExW's position and size for "the system chooses".
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Parents and insert-after values with a meaning of their own.
inline HWND const HWND_DESKTOP = nullptr;
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3));

// GetWindowLongPtrW / SetWindowLongPtrW indexes (0 and above: extra bytes).
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// GetWindow.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;

// GetAncestor.
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

extern "C" {

// ---- Creation and destruction ----

// CreateWindowExW makes a window of the class (name or atom) that hInstance
// finds (window_class.h) and returns its handle.
//
// hWndParent: the parent of a WS_CHILD window (required); the owner of any
// other window (NULL: none); HWND_MESSAGE for a message-only window. hMenu:
// a child's control ID, a top-level window's menu (which takes SM_CYMENU of
// its non-client area). CW_USEDEFAULT as x puts a top-level window at 0,0
// and as cx gives it three quarters of the work area; for other windows it
// means 0. A window that is neither a child nor a popup always gets
// WS_CAPTION and WS_CLIPSIBLINGS, as overlapped windows do.
//
// Messages, in this order, all sent to the new window before the call returns:
//   WM_NCCREATE (CREATESTRUCTW; DefWindowProcW takes the window text from
//               lpszName, unless it is an ordinal, 0xFFFF then the number)
//   WM_NCCALCSIZE (the client rectangle)
//   WM_CREATE   (CREATESTRUCTW)
//   WM_SIZE (SIZE_RESTORED, client size), WM_MOVE (client origin)
//   and for a window created with WS_VISIBLE: what ShowWindow(SW_SHOW) sends.
// The window is in the tree and IsWindow holds from WM_NCCREATE on; its style
// lacks WS_VISIBLE until it is shown. WM_NCCREATE answered FALSE gives
// WM_NCDESTROY and NULL; WM_CREATE answered -1 destroys the window
// (WM_DESTROY, WM_NCDESTROY) and gives NULL, as does a window its procedure
// destroyed during creation.
//
// Failures: ERROR_CANNOT_FIND_WND_CLASS; ERROR_TLW_WITH_WSCHILD for WS_CHILD
// without a parent; ERROR_INVALID_WINDOW_HANDLE for a parent that is no window.
HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam);

// DestroyWindow destroys a window of the calling thread with everything it
// owns and contains. In this order:
//   1. the windows it owns, each destroyed whole as here;
//   2. when it is visible, it is hidden (WM_WINDOWPOSCHANGING/CHANGED); when
//      it or one of its children has the focus, the focus moves to its parent
//      (a child) or goes (a top-level window); when it is the active window,
//      its owner is activated if that is visible and enabled, else no window;
//   3. WM_DESTROY to the window, then to each child and their children, top
//      down in Z order (during each, every child still exists);
//   4. its timers and those of its children stop, posted messages for them
//      are dropped, and senders waiting on them get 0;
//   5. WM_NCDESTROY bottom up: children (their own children first), then the
//      window. After its WM_NCDESTROY a window is gone (IsWindow FALSE).
// A second DestroyWindow while the window is already being destroyed (from
// its WM_DESTROY, say) does nothing and returns TRUE. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a handle that is no window,
// ERROR_ACCESS_DENIED for a window of another thread or the desktop.
BOOL WINAPI DestroyWindow(HWND hWnd);

// IsWindow: TRUE for a window that exists, from its WM_NCCREATE to the end of
// its WM_NCDESTROY, and for the two roots (the desktop, and the parent of the
// message-only windows that GetAncestor(GA_PARENT) names).
BOOL WINAPI IsWindow(HWND hWnd);

// ---- Window procedures ----

// DefWindowProcW is the default answer to a message:
//   WM_NCCREATE      sets the window text from lpszName; TRUE
//   WM_NCCALCSIZE    the window rectangle less borders, caption, menu bar,
//                    client edge and scroll bars (window_geometry.h)
//   WM_SETTEXT       sets the text (null: empty); TRUE
//   WM_GETTEXT       copies at most wParam - 1 characters and a terminator;
//                    the number copied (0 when wParam is 0)
//   WM_GETTEXTLENGTH the text's length
//   WM_CLOSE         DestroyWindow
//   WM_SYSCOMMAND    SC_CLOSE sends WM_CLOSE; SC_MINIMIZE, SC_MAXIMIZE and
//                    SC_RESTORE show the window so
//   WM_ACTIVATE      an activated window that is not minimised takes the focus
//   WM_NCACTIVATE    TRUE
//   WM_WINDOWPOSCHANGED  WM_MOVE unless SWP_NOMOVE, then WM_SIZE unless SWP_NOSIZE
//   WM_SETCURSOR     a child asks its parent first; TRUE when the parent did
//   WM_QUERYDRAGICON the class icon
// and 0 for every other message.
LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// CallWindowProcW calls a procedure as the window's own would be called: the
// subclassing procedure hands on what it does not handle to the procedure it
// replaced. 0 for a null procedure.
LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---- Longs and extra bytes ----

// GetWindowLongPtrW reads:
//   GWLP_WNDPROC    the window's procedure (its class's until subclassed)
//   GWLP_HINSTANCE  the module given at creation
//   GWLP_HWNDPARENT the parent of a child, the owner of another window
//   GWLP_ID         the control ID (hMenu of a child)
//   GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA
//   n >= 0          the LONG_PTR at byte n of the cbWndExtra extra bytes
// 0 with ERROR_INVALID_INDEX for another index or bytes past the extra ones,
// ERROR_INVALID_WINDOW_HANDLE for a handle that is no window.
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);

// SetWindowLongPtrW stores a value and returns the previous one; it leaves
// the last error alone when it succeeds, so a caller that must tell a
// previous 0 from a failure clears the last error first. Setting GWLP_WNDPROC
// subclasses the window: the new procedure gets every later message.
// GWLP_HWNDPARENT sets the owner of a top-level window. GWL_STYLE and
// GWL_EXSTYLE send WM_STYLECHANGING (whose STYLESTRUCT the procedure may
// change), store styleNew, and send WM_STYLECHANGED; the window is not
// redrawn, moved or shown by it. GWLP_HINSTANCE cannot be set
// (ERROR_INVALID_INDEX).
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// The 32-bit forms: GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWLP_USERDATA (its low 32
// bits) and 4 extra bytes at n >= 0; the pointer-sized indexes fail with
// ERROR_INVALID_INDEX, as on 64-bit Windows.
LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);

// ---- The tree ----

// GetDesktopWindow: the root of every top-level window, the size of the screen.
HWND WINAPI GetDesktopWindow();

// GetParent: a child's parent; a top-level popup's (WS_POPUP) owner; NULL for
// other top-level and message-only windows. NULL with
// ERROR_INVALID_WINDOW_HANDLE for a handle that is no window.
HWND WINAPI GetParent(HWND hWnd);

// GetAncestor: GA_PARENT the parent in the tree (the desktop for a top-level
// window); GA_ROOT the top-level window that contains hwnd; GA_ROOTOWNER the
// root's owner chain walked up with GetParent. NULL for the desktop.
HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);

// GetWindow: GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV among
// siblings in Z order; GW_OWNER; GW_CHILD the topmost child; GW_ENABLEDPOPUP
// the first enabled, visible window hWnd owns (or hWnd itself when it is
// enabled and visible and owns none). NULL when there is none; NULL with
// ERROR_INVALID_PARAMETER for another command.
HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);

// IsChild: TRUE when hWnd lies inside hWndParent through child windows.
BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);

// GetDlgCtrlID: the window's control ID (0 with ERROR_INVALID_WINDOW_HANDLE
// for a handle that is no window). GetDlgItem: the first direct child of hDlg
// with that ID, or NULL with ERROR_CONTROL_ID_NOT_FOUND.
int WINAPI GetDlgCtrlID(HWND hWnd);
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
// SetDlgItemTextW: SetWindowTextW on GetDlgItem(hDlg, nIDDlgItem); FALSE with
// GetDlgItem's error when there is no such control.
BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);

// GetWindowThreadProcessId: the thread that owns the window, and the process
// (*lpdwProcessId when given). 0 with ERROR_INVALID_WINDOW_HANDLE otherwise.
DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// ---- Text ----

// SetWindowTextW sends WM_SETTEXT and returns its answer (a window of another
// thread is sent the message there). GetWindowTextW sends WM_GETTEXT with
// nMaxCount and returns the characters copied (the buffer always ends with a
// terminator when nMaxCount > 0); GetWindowTextLengthW sends
// WM_GETTEXTLENGTH. A handle that is no window gives FALSE or 0 with
// ERROR_INVALID_WINDOW_HANDLE, and an empty buffer.
BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int WINAPI GetWindowTextLengthW(HWND hWnd);

// ---- Enabled and visible ----

// EnableWindow returns whether the window was disabled before. A change
// sends, in order: WM_CANCELMODE (disabling only); the style changes; when
// disabling a window that holds the focus or contains it, the focus goes
// (WM_KILLFOCUS); WM_ENABLE with the new state. No change, no messages.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
BOOL WINAPI IsWindowEnabled(HWND hWnd);

// ShowWindow returns whether the window was visible before.
//   Showing a hidden window: WM_SHOWWINDOW(TRUE), then the SetWindowPos
//   messages with SWP_SHOWWINDOW (window_geometry.h), which activate a
//   top-level window unless the command is SW_SHOWNA, SW_SHOWNOACTIVATE or
//   SW_SHOWMINNOACTIVE.
//   Hiding a visible window: WM_SHOWWINDOW(FALSE); the focus leaves it as for
//   DestroyWindow; the SetWindowPos messages with SWP_HIDEWINDOW; an active
//   window hands activation to its owner as for DestroyWindow.
//   SW_MINIMIZE and SW_SHOWMINIMIZED put a window at -32000,-32000 with the
//   size SM_CXMINIMIZED x SM_CYMINIMIZED (WS_MINIMIZE); SW_MAXIMIZE fills
//   the work area and its frame (WS_MAXIMIZE); SW_RESTORE and SW_SHOWNORMAL
//   bring back the position it had before. SW_MINIMIZE hands activation on.
//   A command that changes neither visibility nor placement sends nothing.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);

// IsWindowVisible: WS_VISIBLE on the window and on every parent up to the
// desktop. Message-only windows are never visible.
BOOL WINAPI IsWindowVisible(HWND hWnd);
BOOL WINAPI IsIconic(HWND hWnd);
BOOL WINAPI IsZoomed(HWND hWnd);

// ---- Enumeration ----

// Each call walks a snapshot taken at its start (windows made during the walk
// are not met; windows destroyed are skipped) and stops when the callback
// answers FALSE; the result is TRUE when the walk reached its end.
//   EnumWindows         top-level windows in Z order (never message-only ones)
//   EnumChildWindows    every window inside hWndParent, depth first (a child,
//                       then its children, then its next sibling); NULL
//                       parent: as EnumWindows
//   EnumThreadWindows   the top-level windows of one thread
BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);

}  // extern "C"

// CreateWindowW is CreateWindowExW without extended styles.
inline HWND CreateWindowW(LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, class_name, window_name, style, x, y, width, height, parent, menu, instance, param);
}
