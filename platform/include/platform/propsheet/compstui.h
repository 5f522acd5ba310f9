// The common property-sheet UI: the service a printer driver's user-interface
// plug-in hands its pages to, and the callback protocol it is driven by.
//
// CommonPropertySheetUIW(owner, pfnPropSheetUI, lParam, &result) calls the
// caller's PFNPROPSHEETUI with a PROPSHEETUI_INFO (lParamInit = lParam), in
// this order:
//   PROPSHEETUI_REASON_INIT          (lParam of the call: 0) the callback adds
//                                    its pages through pfnComPropSheet
//                                    (CPSFUNC_ADD_PROPSHEETPAGEW) and keeps
//                                    its state in UserData; an answer of 0 or
//                                    below ends the call (DESTROY follows)
//   PROPSHEETUI_REASON_GET_INFO_HEADER (a PROPSHEETUI_INFO_HEADER*) the title,
//                                    the flags (PSUIHDRF_*) of the sheet
//   ... the sheet runs (PropertySheetW, prsht.h) ...
//   PROPSHEETUI_REASON_SET_RESULT    (a SETRESULT_INFO*) each time a page
//                                    calls CPSFUNC_SET_RESULT, at once, with
//                                    the result it gives
//   PROPSHEETUI_REASON_DESTROY       (lParam TRUE when the sheet was shown)
// The same PROPSHEETUI_INFO is passed every time, so UserData and Result
// carry over. The call's answer: CPSUI_OK when a page set the result
// CPSUI_OK (the last result set), CPSUI_CANCEL when none did; *pResult the
// same. ERR_CPSUI_GETLASTERROR (-1) when INIT failed or the sheet cannot be
// made; ERR_CPSUI_NULL_PFNPROPSHEETUI without a callback.
//
// pfnComPropSheet(hComPropSheet, function, lParam1, lParam2):
//   CPSFUNC_ADD_PROPSHEETPAGEW  lParam1 a PROPSHEETPAGEW*: the page is added
//                               behind the others; its handle, or 0 (last
//                               error left) when it cannot be
//   CPSFUNC_SET_RESULT          lParam1 the result: SET_RESULT is sent to
//                               the callback; 1 (0 for a handle that is no
//                               sheet's)
//   CPSFUNC_GET_PAGECOUNT       the pages added
//   any other function          0
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/propsheet/prsht.h"
#include "platform/user/window_types.h"

using PFNCOMPROPSHEET = LONG_PTR(CALLBACK*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
NORVANE_RECORD_SIZE(PROPSHEETUI_INFO, 48);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO, Reason, 6);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO, hComPropSheet, 8);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO, pfnComPropSheet, 16);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO, lParamInit, 24);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO, UserData, 32);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO, Result, 40);
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;
inline constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;

using PFNPROPSHEETUI = LONG(CALLBACK*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};
NORVANE_RECORD_SIZE(PROPSHEETUI_INFO_HEADER, 40);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO_HEADER, Flags, 2);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO_HEADER, pTitle, 8);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO_HEADER, hWndParent, 16);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO_HEADER, hInst, 24);
NORVANE_RECORD_OFFSET(PROPSHEETUI_INFO_HEADER, IconID, 32);
using PPROPSHEETUI_INFO_HEADER = PROPSHEETUI_INFO_HEADER*;

inline constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
inline constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;
inline constexpr WORD PSUIHDRF_USEHICON = 0x0008;

struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};
NORVANE_RECORD_SIZE(SETRESULT_INFO, 24);
NORVANE_RECORD_OFFSET(SETRESULT_INFO, hSetResult, 8);
NORVANE_RECORD_OFFSET(SETRESULT_INFO, Result, 16);
using PSETRESULT_INFO = SETRESULT_INFO*;

inline constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
inline constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;
inline constexpr UINT CPSFUNC_SET_RESULT = 9;

inline constexpr LONG CPSUI_CANCEL = 0;
inline constexpr LONG CPSUI_OK = 1;
inline constexpr LONG ERR_CPSUI_GETLASTERROR = -1;
inline constexpr LONG ERR_CPSUI_NULL_PFNPROPSHEETUI = -23;

// The option-item callback's reasons and answers (CPSUICBPARAM).
inline constexpr WORD CPSUICB_REASON_APPLYNOW = 6;
inline constexpr LONG CPSUICB_ACTION_NONE = 0;
inline constexpr LONG CPSUICB_ACTION_ITEMS_APPLIED = 4;

extern "C" {

LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult);

}  // extern "C"
