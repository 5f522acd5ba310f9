// Menus: a window's system menu, the one kind of menu the system's windows
// use (its programs have no menu bars).
//
// GetSystemMenu answers the window's system menu, made at the first call for
// a window with WS_SYSMENU: Restore, Move, Size, Minimize, Maximize, a
// separator and Close, with the commands the window's style cannot do grayed
// (Size without a sizing border, Minimize and Maximize without their boxes,
// Restore while the window is neither minimised nor maximised). The menu goes
// with its window. A Close item that is grayed or disabled turns the close
// box off: DefWindowProcW does nothing for SC_CLOSE then (window.h).
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

// The last error of a handle that is no menu.
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;

// AppendMenuW's and EnableMenuItem's flags, GetMenuState's answer bits.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

extern "C" {

// The window's system menu; NULL for a window without WS_SYSMENU (or no
// window). bRevert TRUE puts the menu back to its first state and answers
// NULL, as Windows does.
HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert);

// Appends an item: a text with a command ID, or a separator (MF_SEPARATOR;
// ID and text unused). FALSE with ERROR_INVALID_MENU_HANDLE for no menu.
BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);

// Sets an item's MF_GRAYED / MF_DISABLED state, found by command ID
// (MF_BYCOMMAND) or position (MF_BYPOSITION); answers the previous state, or
// (UINT)-1 when there is no such item.
UINT WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);

// An item's state bits (MF_GRAYED, MF_DISABLED, MF_SEPARATOR), or (UINT)-1
// when there is no such item.
UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);

// The number of items (-1 with ERROR_INVALID_MENU_HANDLE for no menu); the
// command ID at a position ((UINT)-1 for none or a separator); an item's text
// (at most cchMax - 1 characters and a terminator; the length copied).
int WINAPI GetMenuItemCount(HMENU hMenu);
UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);

// Destroys a menu that no window holds; FALSE with ERROR_INVALID_MENU_HANDLE
// for no menu or a window's system menu.
BOOL WINAPI DestroyMenu(HMENU hMenu);

}  // extern "C"

namespace platform::user {
// The hand of a person choosing an item of the window's system menu: an
// enabled item sends WM_SYSCOMMAND with its ID to the window; a grayed or
// missing one does nothing. TRUE when the command was sent.
bool UserChooseSystemMenuItem(HWND window, UINT id);
}  // namespace platform::user
