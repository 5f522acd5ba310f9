// The standard controls ("Button", "Static", "Edit", "ListBox") and the
// progress bar: their
// messages, notifications and the rules of which change notifies.
//
// The classes are global and registered by the window core itself, so every
// module can create them by name. Notifications go to the control's parent
// as WM_COMMAND(MAKEWPARAM(id, code), control). As Win32 does, a change a
// program makes through a message notifies only where written below; what
// the user does (click, type, select) notifies as the user's action would.
//
// Button. A click (WM_LBUTTONDOWN then WM_LBUTTONUP, Space on a focused
// button, BM_CLICK) of an enabled button: an auto check box toggles, an auto
// radio button checks itself and unchecks the other auto radio buttons of
// its group; then BN_CLICKED. BM_SETCHECK and BM_SETSTYLE notify nothing. A
// group box is never clicked and takes no focus.
//
// Static. Text, an icon (STM_SETICON, STM_SETIMAGE with IMAGE_ICON), or a
// picture (STM_SETIMAGE with IMAGE_BITMAP); each set returns the previous
// handle. Statics notify nothing.
//
// Edit. The text is the window text. Typing (WM_CHAR of a printable
// character, Backspace) replaces the selection at the caret, keeping the
// text within the limit (EM_LIMITTEXT; a character beyond it is refused with
// EN_MAXTEXT); ES_NUMBER refuses characters other than digits, ES_UPPERCASE
// and ES_LOWERCASE convert them, ES_READONLY refuses all. A change the user
// typed sends EN_UPDATE then EN_CHANGE. WM_SETTEXT (SetWindowTextW) sends
// EN_UPDATE and EN_CHANGE too, as on Win32, and is not held to the limit;
// EM_REPLACESEL notifies as typing does. Focus: EN_SETFOCUS, EN_KILLFOCUS.
// EM_LIMITTEXT 0 means the largest limit (0x7FFFFFFE); a single-line
// edit's default limit is 30000. A password edit (ES_PASSWORD) shows '*'.
//
// List box. LB_ADDSTRING (sorted into place with LBS_SORT), LB_INSERTSTRING,
// LB_DELETESTRING, LB_RESETCONTENT, LB_SETCURSEL, LB_SETITEMDATA and the
// queries notify nothing. The user's selection (a click on a line, the arrow
// keys on a focused list) sends LBN_SELCHANGE when the list has LBS_NOTIFY
// and the selection changed; a double click LBN_DBLCLK after it.
// LB_SETHORIZONTALEXTENT keeps the width the list scrolls over.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/user/control_styles.h"
#include "platform/user/window_types.h"

// The class names.
inline constexpr char16_t WC_BUTTONW[] = u"Button";
inline constexpr char16_t WC_STATICW[] = u"Static";
inline constexpr char16_t WC_EDITW[] = u"Edit";
inline constexpr char16_t WC_LISTBOXW[] = u"ListBox";
inline constexpr char16_t WC_DIALOGW[] = u"#32770";

// Mouse and key input the controls take (the view sends them; tests too).
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_DELETE = 0x2E;

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr UINT BST_UNCHECKED = 0x0000;
inline constexpr UINT BST_CHECKED = 0x0001;
inline constexpr UINT BST_INDETERMINATE = 0x0002;
inline constexpr UINT BST_PUSHED = 0x0004;
inline constexpr UINT BST_FOCUS = 0x0008;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// Statics.
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WPARAM IMAGE_BITMAP = 0;
inline constexpr WPARAM IMAGE_ICON = 1;

// Edits.
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// List boxes.
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;

// Progress bars ("msctls_progress32"). A position within the range (0 to
// 100 at creation), moved only by the program; a position set outside the
// range is brought into it. PBM_SETPOS, PBM_DELTAPOS and PBM_STEPIT return
// the previous position, PBM_SETRANGE the previous range (low word, high
// word). Progress bars notify nothing.
inline constexpr char16_t PROGRESS_CLASSW[] = u"msctls_progress32";
inline constexpr UINT PBM_SETRANGE = 0x0401;    // lParam: MAKELPARAM(low, high)
inline constexpr UINT PBM_SETPOS = 0x0402;
inline constexpr UINT PBM_DELTAPOS = 0x0403;
inline constexpr UINT PBM_SETSTEP = 0x0404;     // the step of PBM_STEPIT (10 at creation)
inline constexpr UINT PBM_STEPIT = 0x0405;      // past the high end it starts again at the low end
inline constexpr UINT PBM_SETRANGE32 = 0x0406;  // wParam low, lParam high
inline constexpr UINT PBM_GETRANGE = 0x0407;    // wParam TRUE: the low end, FALSE: the high end
inline constexpr UINT PBM_GETPOS = 0x0408;

// Combo boxes ("ComboBox"). A list of lines, one of them selected, and the
// text shown: a drop-down list (CBS_DROPDOWNLIST) shows the selected line's
// text; a drop-down (CBS_DROPDOWN) and a simple combo box have a text of
// their own that the user types, held to CB_LIMITTEXT (0: no limit) and
// filtered as an edit's is. As with list boxes, the program's changes
// (CB_ADDSTRING, sorted with CBS_SORT, CB_INSERTSTRING, CB_DELETESTRING,
// CB_RESETCONTENT, CB_SETCURSEL, CB_SELECTSTRING, CB_SETITEMDATA) notify
// nothing; the user's choice of a line sends CBN_SELCHANGE when the
// selection changed, and typing sends CBN_EDITUPDATE then CBN_EDITCHANGE.
inline constexpr char16_t WC_COMBOBOXW[] = u"ComboBox";
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;

// The header of every WM_NOTIFY (lParam), sent to the control's parent with
// wParam the control's id.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
NORVANE_RECORD_SIZE(NMHDR, 24);
NORVANE_RECORD_OFFSET(NMHDR, idFrom, 8);
NORVANE_RECORD_OFFSET(NMHDR, code, 16);
using LPNMHDR = NMHDR*;

// Tab controls ("SysTabControl32"). Tabs with a text and a number of the
// caller's each, one of them selected. TCM_SETCURSEL and the other messages
// notify nothing; the user's click on another tab sends WM_NOTIFY
// TCN_SELCHANGING first (an answer TRUE keeps the old tab) and, when the
// selection moved, TCN_SELCHANGE.
inline constexpr char16_t WC_TABCONTROLW[] = u"SysTabControl32";
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_PARAM = 0x0008;
struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
NORVANE_RECORD_SIZE(TCITEMW, 40);
NORVANE_RECORD_OFFSET(TCITEMW, pszText, 16);
NORVANE_RECORD_OFFSET(TCITEMW, cchTextMax, 24);
NORVANE_RECORD_OFFSET(TCITEMW, lParam, 32);
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_DELETEITEM = 0x1308;
inline constexpr UINT TCM_DELETEALLITEMS = 0x1309;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_SETCURSEL = 0x130C;
inline constexpr UINT TCM_SETPADDING = 0x132B;  // lParam: MAKELPARAM(cx, cy), the space around a caption
inline constexpr UINT TCM_GETITEMW = 0x133C;
inline constexpr UINT TCM_SETITEMW = 0x133D;
inline constexpr UINT TCM_INSERTITEMW = 0x133E;
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// List views ("SysListView32") in report view: columns, rows with a text a
// column, an image index and a number of the caller's, and the rows' states
// (selected, focused). As on Win32, every change of a row's state notifies
// the parent, the program's (LVM_SETITEMSTATE) as much as the user's:
// WM_NOTIFY LVN_ITEMCHANGING (an answer TRUE keeps the old state), then
// LVN_ITEMCHANGED, each with an NMLISTVIEW. LVM_DELETEITEM sends
// LVN_DELETEITEM first. The user's click on a row selects it alone and
// focuses it; a click on a column's header sends LVN_COLUMNCLICK.
// LVM_SORTITEMS orders the rows by the caller's comparison of their numbers.
inline constexpr char16_t WC_LISTVIEWW[] = u"SysListView32";
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_FOCUSED = 0x0001;
inline constexpr int LVNI_SELECTED = 0x0002;
struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
NORVANE_RECORD_SIZE(LVITEMW, 88);
NORVANE_RECORD_OFFSET(LVITEMW, pszText, 24);
NORVANE_RECORD_OFFSET(LVITEMW, iImage, 36);
NORVANE_RECORD_OFFSET(LVITEMW, lParam, 40);
struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
NORVANE_RECORD_SIZE(LVCOLUMNW, 56);
NORVANE_RECORD_OFFSET(LVCOLUMNW, pszText, 16);
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
NORVANE_RECORD_SIZE(NMLISTVIEW, 64);
NORVANE_RECORD_OFFSET(NMLISTVIEW, iItem, 24);
NORVANE_RECORD_OFFSET(NMLISTVIEW, uChanged, 40);
NORVANE_RECORD_OFFSET(NMLISTVIEW, lParam, 56);
using PFNLVCOMPARE = int(CALLBACK*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
inline constexpr UINT LVM_SETIMAGELIST = 0x1003;  // wParam: which list; returns the previous
inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
inline constexpr UINT LVM_DELETEITEM = 0x1008;
inline constexpr UINT LVM_DELETEALLITEMS = 0x1009;
inline constexpr UINT LVM_GETNEXTITEM = 0x100C;
inline constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
inline constexpr UINT LVM_GETCOLUMNW = 0x105F;  // wParam: column; lParam: LVCOLUMNW, filled as its mask asks
inline constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
inline constexpr UINT LVM_SETITEMSTATE = 0x102B;
inline constexpr UINT LVM_GETITEMSTATE = 0x102C;
inline constexpr UINT LVM_SORTITEMS = 0x1030;
inline constexpr UINT LVM_GETSELECTEDCOUNT = 0x1032;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
inline constexpr UINT LVM_GETITEMW = 0x104B;
inline constexpr UINT LVM_SETITEMW = 0x104C;
inline constexpr UINT LVM_INSERTITEMW = 0x104D;
inline constexpr UINT LVM_INSERTCOLUMNW = 0x1061;
inline constexpr UINT LVM_GETITEMTEXTW = 0x1073;
inline constexpr UINT LVM_SETITEMTEXTW = 0x1074;
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_DELETEITEM = static_cast<UINT>(-103);
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
inline constexpr UINT LVM_GETHEADER = 0x101F;  // the list's header control
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
// LVM_SORTITEMSEX orders the rows by the caller's comparison of their
// indexes: each comparison gets two rows' indexes as they were before the
// sort began (so that it can read their texts from the control), wParam as
// its third argument.
inline constexpr UINT LVM_SORTITEMSEX = 0x1051;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr int LVCFMT_LEFT = 0x0000;

// Header controls ("SysHeader32"). A list view's header (LVM_GETHEADER) is a
// child of the list, made at the first LVM_GETHEADER; its items are the
// list's columns, so a column inserted in the list is an item of the header,
// and the header's item format and image are the column's. The list view
// draws the header; the header window itself is never shown.
inline constexpr char16_t WC_HEADERW[] = u"SysHeader32";
inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_IMAGE = 0x0020;
inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
inline constexpr int HDF_SORTDOWN = 0x0200;
inline constexpr int HDF_SORTUP = 0x0400;
inline constexpr int HDF_IMAGE = 0x0800;
inline constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
inline constexpr int HDF_BITMAP = 0x2000;
inline constexpr int HDF_STRING = 0x4000;
struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
NORVANE_RECORD_SIZE(HDITEMW, 72);
NORVANE_RECORD_OFFSET(HDITEMW, pszText, 8);
NORVANE_RECORD_OFFSET(HDITEMW, fmt, 28);
NORVANE_RECORD_OFFSET(HDITEMW, lParam, 32);
NORVANE_RECORD_OFFSET(HDITEMW, iImage, 40);
NORVANE_RECORD_OFFSET(HDITEMW, state, 64);
inline constexpr UINT HDM_GETITEMCOUNT = 0x1200;
inline constexpr UINT HDM_SETIMAGELIST = 0x1208;  // lParam: HIMAGELIST; returns the previous
inline constexpr UINT HDM_GETIMAGELIST = 0x1209;
inline constexpr UINT HDM_GETITEMW = 0x120B;  // wParam: item; lParam: HDITEMW, filled as its mask asks
inline constexpr UINT HDM_SETITEMW = 0x120C;  // wParam: item; lParam: HDITEMW, the fields of its mask
