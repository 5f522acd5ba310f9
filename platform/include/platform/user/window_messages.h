// The messages the window core sends, posts and answers, and the values
// that travel in their parameters. Which call sends which message, and in
// what order, is written where the call is declared (window.h,
// window_focus.h, window_geometry.h, message_queue.h, timer.h).
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;             // lParam: CREATESTRUCTW*; -1 refuses the window
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;               // lParam: client origin in parent coordinates
inline constexpr UINT WM_SIZE = 0x0005;               // wParam: SIZE_*; lParam: client width, height
inline constexpr UINT WM_ACTIVATE = 0x0006;           // wParam: WA_*; lParam: the other window
inline constexpr UINT WM_SETFOCUS = 0x0007;           // wParam: the window that lost the focus
inline constexpr UINT WM_KILLFOCUS = 0x0008;          // wParam: the window that gets the focus
inline constexpr UINT WM_ENABLE = 0x000A;             // wParam: TRUE when enabled
inline constexpr UINT WM_SETTEXT = 0x000C;            // lParam: LPCWSTR (null: empty)
inline constexpr UINT WM_GETTEXT = 0x000D;            // wParam: buffer size in characters; lParam: LPWSTR
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;               // wParam: the exit code
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;         // wParam: TRUE when shown; lParam: 0
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;  // lParam: WINDOWPOS* (may be changed)
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;   // lParam: WINDOWPOS*
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;               // lParam: HELPINFO*
inline constexpr UINT WM_CONTEXTMENU = 0x007B;        // wParam: the window clicked; lParam: cursor, screen
inline constexpr UINT WM_STYLECHANGING = 0x007C;      // wParam: GWL_STYLE or GWL_EXSTYLE; lParam: STYLESTRUCT*
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_NCCREATE = 0x0081;           // lParam: CREATESTRUCTW*; FALSE refuses the window
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;         // wParam: FALSE; lParam: RECT* window -> client
inline constexpr UINT WM_NCACTIVATE = 0x0086;         // wParam: TRUE when active
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
// The clipboard messages of edit controls (clipboard.h).
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;         // wParam: SC_*
inline constexpr UINT WM_TIMER = 0x0113;              // wParam: timer id; lParam: TIMERPROC or 0
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// WM_HELP: what help is asked for. For a window (HELPINFO_WINDOW) the
// control's id and window; MousePos is the pointer in screen coordinates.
inline constexpr int HELPINFO_WINDOW = 0x0001;
inline constexpr int HELPINFO_MENUITEM = 0x0002;
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
NORVANE_RECORD_SIZE(HELPINFO, 40);
NORVANE_RECORD_OFFSET(HELPINFO, iCtrlId, 8);
NORVANE_RECORD_OFFSET(HELPINFO, hItemHandle, 16);
NORVANE_RECORD_OFFSET(HELPINFO, dwContextId, 24);
NORVANE_RECORD_OFFSET(HELPINFO, MousePos, 32);
using LPHELPINFO = HELPINFO*;

// WM_SIZE.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND (the low four bits are the system's own).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Virtual keys that produce a character on every keyboard (TranslateMessage).
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
