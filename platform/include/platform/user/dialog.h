// Dialogs: windows made from a dialog template, their procedures, the modal
// loop, keyboard navigation and the calls on their controls.
//
// A dialog is a window of the class "#32770" (or the template's own class)
// whose procedure is DefDlgProcW. DefDlgProcW hands every message to the
// dialog procedure first; the procedure answers TRUE when it handled it (its
// result then comes from DWLP_MSGRESULT, except for WM_INITDIALOG and
// WM_QUERYDRAGICON, whose answer is the procedure's own) and FALSE to leave
// it to the dialog's default behaviour.
//
// Creation (CreateDialogParamW, DialogBoxParamW), in order:
//   1. the dialog window, hidden, at the template's position and with its
//      size in dialog units turned into pixels by the dialog font
//      (MapDialogRect); its x and y count from the owner's top-left corner
//      (DS_ABSALIGN: from the screen's), DS_CENTER centres it on the work
//      area; the template's caption is its text;
//   2. the dialog procedure is stored (DWLP_DLGPROC); it never sees the
//      messages of the window's creation;
//   3. the controls, in template order (which is the tab order), each with
//      WS_CHILD, its template style and id; a control that cannot be made
//      ends the whole creation with NULL unless the dialog has
//      DS_NOFAILCREATE;
//   4. WM_INITDIALOG(the first control that takes the focus, lParam); an
//      answer TRUE gives that control the focus (an edit's whole text is
//      selected);
//   5. a template with WS_VISIBLE is shown (ShowWindow SW_SHOWNORMAL).
//
// The dialog's default behaviour (DefDlgProcW when the procedure declines):
//   WM_CLOSE        WM_COMMAND(IDCANCEL, BN_CLICKED) unless the IDCANCEL
//                   control exists and is disabled; never DestroyWindow
//   DM_GETDEFID     MAKELONG(id, DC_HASDEFID) of the default push button
//                   (first the control with BS_DEFPUSHBUTTON, then the one
//                   DM_SETDEFID named); 0 when there is none
//   DM_SETDEFID     makes wParam the default button: the old one gets
//                   BS_PUSHBUTTON, the new one BS_DEFPUSHBUTTON (BM_SETSTYLE)
//   WM_NEXTDLGCTL   wParam a control (lParam TRUE) or the next (0) or
//                   previous (nonzero) tab stop: moves the focus there, as Tab
//   WM_SETFOCUS     the focus goes to the control that had it last, else to
//                   the first tab stop
//   WM_INITDIALOG   TRUE; every other message as DefWindowProcW.
#pragma once

#include "platform/base/types.h"
#include "platform/user/control_styles.h"
#include "platform/user/window_types.h"

using DLGPROC = INT_PTR(CALLBACK*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog's extra bytes.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;
inline constexpr int DLGWINDOWEXTRA = 32;

// Dialog messages.
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT DM_GETDEFID = 0x0400;  // WM_USER
inline constexpr UINT DM_SETDEFID = 0x0401;
inline constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers: what a control wants of the dialog's keys.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

extern "C" {

// CreateDialogParamW makes a modeless dialog from the RT_DIALOG resource
// lpTemplateName of hInstance (dialog_template.h; its bytes are read with
// every length checked) as the header describes, and returns it. NULL with
// the resource lookup's error when the template is missing,
// ERROR_INVALID_PARAMETER for bytes that are no template,
// ERROR_INVALID_WINDOW_HANDLE for an owner that is no window, or the error
// of a control that could not be made.
HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam);

// DialogBoxParamW makes the dialog, disables its owner's top-level window
// (when enabled), shows the dialog and runs a message loop of its own until
// EndDialog; then it enables the owner again, destroys the dialog and
// returns EndDialog's result. The loop takes every message of the thread
// (so the owner's timers and other windows run on) and passes each through
// IsDialogMessageW of this dialog first. WM_QUIT ends the loop too: it is
// posted again for the loop outside and the result is 0. A dialog nested in
// a handler runs its own loop; the outer loop sees its own end only when
// the inner returns. -1 when the dialog could not be made (its error left).
INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam);

// EndDialog ends a modal dialog with nResult: its owner is enabled again and
// the dialog hidden at once, its loop stops after the message being handled
// (from a handler, a timer or a nested loop alike), and the messages still
// posted to the dialog and its controls are dropped with it. Called on a
// modeless dialog it only hides it. FALSE with ERROR_INVALID_WINDOW_HANDLE
// for a handle that is no dialog.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);

// DefDlgProcW: the dialog class's procedure (see the header).
LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

// IsDialogMessageW handles a message meant for hDlg or a window inside it as
// the dialog's keyboard interface and answers TRUE when it did (the message
// is then done: not translated, not dispatched); FALSE for messages of other
// windows. Keys, unless the focused control's WM_GETDLGCODE wants them:
//   Tab / Shift+Tab  focus to the next / previous tab stop (GetNextDlgTabItem)
//   Enter            a focused push button is clicked; else the default
//                    button's WM_COMMAND(id, BN_CLICKED) when it is enabled,
//                    WM_COMMAND(IDOK) when there is no default button
//   Esc              WM_COMMAND(IDCANCEL, BN_CLICKED) unless that control is
//                    disabled
// Every other message of the dialog's windows is dispatched here (after
// TranslateMessage for key presses) and TRUE returned.
BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);

// GetNextDlgTabItem: the next (bPrevious FALSE) or previous control after
// hCtl, in template order and round the end, that is visible, enabled and
// has WS_TABSTOP; hCtl NULL starts before the first. hCtl when no other
// qualifies; NULL when none does.
HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// GetNextDlgGroupItem: the next or previous visible, enabled control in
// hCtl's group (a group starts at a control with WS_GROUP and runs to the
// next one), round within the group.
HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// MapDialogRect turns dialog units into pixels by the dialog's font:
// x * base_x / 4, y * base_y / 8. GetDialogBaseUnits: the system font's base
// units, MAKELONG(base_x, base_y).
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
LONG WINAPI GetDialogBaseUnits();

// The calls on a dialog's controls, each GetDlgItem first (NULL or 0 with
// ERROR_CONTROL_ID_NOT_FOUND when there is no such control):
//   GetDlgItemTextW     GetWindowTextW of the control (0 and an empty buffer)
//   SendDlgItemMessageW SendMessageW to the control
//   CheckDlgButton      BM_SETCHECK(uCheck)
//   IsDlgButtonChecked  BM_GETCHECK
//   CheckRadioButton    BM_SETCHECK(BST_CHECKED) to nIDCheckButton and
//                       BST_UNCHECKED to every other control from
//                       nIDFirstButton to nIDLastButton (ids inclusive)
//   SetDlgItemInt / GetDlgItemInt  the number as text and back (GetDlgItemInt:
//                       leading blanks, a sign when bSigned, digits; *lpTranslated
//                       FALSE for text that is not only that or out of range)
UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);

}  // extern "C"

namespace platform::user {

// The numeric template name a dialog was made from (DialogBoxParamW,
// CreateDialogParamW), or 0 for a template given by name or as bytes; for
// tests that act as the user and for logs.
WORD DialogTemplateId(HWND dialog);

}  // namespace platform::user
