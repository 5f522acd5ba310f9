// Property sheets: a modal frame of pages behind a tab control, with OK,
// Cancel, Apply and Help buttons, and the notifications its pages get.
//
// The frame (PropertySheetW) is a modal dialog. Each page is a child dialog
// made from its own template (style WS_CHILD) with its own procedure; it is
// made when it is first shown, or when the sheet opens for a page with
// PSP_PREMATURE. Its WM_INITDIALOG carries a pointer to the sheet's copy of
// its PROPSHEETPAGEW as lParam. A page is sent WM_NOTIFY with a PSHNOTIFY
// (hdr.hwndFrom the frame, hdr.idFrom 0) and answers through DWLP_MSGRESULT:
//
//   PSN_SETACTIVE   the page is shown (after its creation, and each time its
//                   tab is chosen)
//   PSN_KILLACTIVE  the page is about to be left (another tab, OK, Apply);
//                   an answer TRUE keeps it shown and stops the OK or Apply
//   PSN_APPLY       OK (lParam TRUE) or Apply (lParam FALSE): sent to every
//                   page that has been made, in page order; an answer
//                   PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE stops the
//                   round, keeps the sheet open and (PSNRET_INVALID) shows
//                   that page
//   PSN_QUERYCANCEL Cancel or the close box: an answer TRUE keeps the sheet
//   PSN_RESET       the sheet is cancelled: sent to every page that was made
//   PSN_HELP        the Help button
//
// A page tells the frame it changed with PSM_CHANGED (wParam the page); the
// Apply button is enabled while some page has changed since the last round
// of PSN_APPLY, and PSM_UNCHANGED takes one page's mark away.
//
// PropertySheetW's result: -1 when the sheet cannot be made (the last error
// left), else 1 when a round of PSN_APPLY has ended well (OK, or Apply before
// a Cancel), 0 when none has.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_types.h"

struct _PSP;
using HPROPSHEETPAGE = _PSP*;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT(CALLBACK*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW* ppsp);

// Page flags (dwFlags).
inline constexpr DWORD PSP_DEFAULT = 0x00000000;
inline constexpr DWORD PSP_DLGINDIRECT = 0x00000001;
inline constexpr DWORD PSP_USEHICON = 0x00000002;
inline constexpr DWORD PSP_USEICONID = 0x00000004;
inline constexpr DWORD PSP_USETITLE = 0x00000008;
inline constexpr DWORD PSP_RTLREADING = 0x00000010;
inline constexpr DWORD PSP_HASHELP = 0x00000020;
inline constexpr DWORD PSP_USEREFPARENT = 0x00000040;
inline constexpr DWORD PSP_USECALLBACK = 0x00000080;
inline constexpr DWORD PSP_PREMATURE = 0x00000400;
inline constexpr DWORD PSP_USEFUSIONCONTEXT = 0x00004000;

// The page callback's messages (PSP_USECALLBACK): PSPCB_CREATE before the
// page is made (an answer 0 leaves it unmade), PSPCB_RELEASE when the page
// is destroyed.
inline constexpr UINT PSPCB_RELEASE = 1;
inline constexpr UINT PSPCB_CREATE = 2;

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCWSTR pszTemplate;  // a resource name (PSP_DLGINDIRECT is not supported)
  HICON hIcon;
  LPCWSTR pszTitle;     // the tab's text with PSP_USETITLE, else the template's caption
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;       // kept with PSP_USEFUSIONCONTEXT; the page is made in it
};
NORVANE_RECORD_SIZE(PROPSHEETPAGEW, 96);
NORVANE_RECORD_OFFSET(PROPSHEETPAGEW, hInstance, 8);
NORVANE_RECORD_OFFSET(PROPSHEETPAGEW, pszTemplate, 16);
NORVANE_RECORD_OFFSET(PROPSHEETPAGEW, pszTitle, 32);
NORVANE_RECORD_OFFSET(PROPSHEETPAGEW, pfnDlgProc, 40);
NORVANE_RECORD_OFFSET(PROPSHEETPAGEW, lParam, 48);
NORVANE_RECORD_OFFSET(PROPSHEETPAGEW, hActCtx, 88);
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
// The smallest page record the calls take (up to pcRefParent).
inline constexpr DWORD PROPSHEETPAGEW_V1_SIZE = 72;

// Sheet flags (dwFlags).
inline constexpr DWORD PSH_DEFAULT = 0x00000000;
inline constexpr DWORD PSH_PROPTITLE = 0x00000001;
inline constexpr DWORD PSH_USEHICON = 0x00000002;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x00000008;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_HASHELP = 0x00000200;
inline constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  HICON hIcon;
  LPCWSTR pszCaption;  // with PSH_PROPTITLE the frame's title is "<caption> Properties"
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;  // not supported: the start page is by index
  };
  union {
    LPCPROPSHEETPAGEW ppsp;  // with PSH_PROPSHEETPAGE
    HPROPSHEETPAGE* phpage;  // without it
  };
  void* pfnCallback;  // not called
};
NORVANE_RECORD_SIZE(PROPSHEETHEADERW, 72);
NORVANE_RECORD_OFFSET(PROPSHEETHEADERW, hwndParent, 8);
NORVANE_RECORD_OFFSET(PROPSHEETHEADERW, pszCaption, 32);
NORVANE_RECORD_OFFSET(PROPSHEETHEADERW, nPages, 40);
NORVANE_RECORD_OFFSET(PROPSHEETHEADERW, nStartPage, 48);
NORVANE_RECORD_OFFSET(PROPSHEETHEADERW, ppsp, 56);
NORVANE_RECORD_OFFSET(PROPSHEETHEADERW, pfnCallback, 64);
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

// The notification record of the pages.
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
NORVANE_RECORD_SIZE(PSHNOTIFY, 32);
NORVANE_RECORD_OFFSET(PSHNOTIFY, lParam, 24);

inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

inline constexpr LRESULT PSNRET_NOERROR = 0;
inline constexpr LRESULT PSNRET_INVALID = 1;
inline constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

// Messages to the frame.
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;     // wParam index (lParam 0) or lParam the page
inline constexpr UINT PSM_CHANGED = WM_USER + 104;       // wParam the page
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;     // wParam the page
inline constexpr UINT PSM_APPLY = WM_USER + 110;         // a round of PSN_APPLY; TRUE when it ended well
inline constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

// The frame's controls.
inline constexpr int IDC_PROPSHEET_TAB = 0x3020;
inline constexpr int IDC_PROPSHEET_APPLY = 0x3021;
inline constexpr int IDC_PROPSHEET_HELP = 9;

extern "C" {

// CreatePropertySheetPageW copies a page record (its dwSize bytes, at least
// PROPSHEETPAGEW_V1_SIZE, at most sizeof(PROPSHEETPAGEW)) into a page handle;
// with PSP_USETITLE the title text is copied too. NULL with
// ERROR_INVALID_PARAMETER for a record of another size, without a template
// or without a procedure.
HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
// DestroyPropertySheetPage frees a page handle that no sheet took.
BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage);

// PropertySheetW runs a modal sheet (see the header). The page handles of
// phpage belong to the sheet from the call on, and are freed by it.
INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph);

}  // extern "C"

namespace platform::propsheet {

// The template id of the frame's dialog, for tests that act as the user.
inline constexpr WORD kSheetFrameTemplate = 1006;

}  // namespace platform::propsheet
