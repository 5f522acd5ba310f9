// CommonPropertySheetUIW: drives a plug-in's PFNPROPSHEETUI through its
// reasons and runs the sheet of the pages it adds (compstui.h).
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/propsheet/compstui.h"
#include "sheet_pages.h"

namespace platform::propsheet::internal {
namespace {

// One running call: the pages added and the result the pages set.
struct CommonSheet {
  PFNPROPSHEETUI callback = nullptr;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;
  LONG result = CPSUI_CANCEL;
};

// The running calls, so that a handle a plug-in kept past its sheet is
// refused rather than followed.
std::mutex g_sheets_lock;
std::set<CommonSheet*> g_sheets;

CommonSheet* LiveSheet(HANDLE handle) {
  std::lock_guard hold(g_sheets_lock);
  auto* sheet = static_cast<CommonSheet*>(handle);
  return g_sheets.count(sheet) ? sheet : nullptr;
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lparam1, LPARAM /*lparam2*/) {
  CommonSheet* sheet = LiveSheet(hComPropSheet);
  if (!sheet) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(lparam1));
      if (!page) return 0;
      sheet->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_SET_RESULT: {
      sheet->result = static_cast<LONG>(lparam1);
      SETRESULT_INFO set{sizeof(SETRESULT_INFO), 0, hComPropSheet, lparam1};
      sheet->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
      sheet->callback(&sheet->info, reinterpret_cast<LPARAM>(&set));
      return 1;
    }
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(sheet->pages.size());
  }
  return 0;
}

LONG Call(CommonSheet& sheet, WORD reason, LPARAM lparam) {
  sheet.info.Reason = reason;
  return sheet.callback(&sheet.info, lparam);
}

}  // namespace
}  // namespace platform::propsheet::internal

using namespace platform::propsheet::internal;

extern "C" LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult) {
  if (!pfnPropSheetUI) return ERR_CPSUI_NULL_PFNPROPSHEETUI;
  auto sheet = std::make_unique<CommonSheet>();
  sheet->callback = pfnPropSheetUI;
  sheet->info.cbSize = sizeof(PROPSHEETUI_INFO);
  sheet->info.Version = PROPSHEETUI_INFO_VERSION;
  sheet->info.hComPropSheet = sheet.get();
  sheet->info.pfnComPropSheet = ComPropSheet;
  sheet->info.lParamInit = lParam;
  {
    std::lock_guard hold(g_sheets_lock);
    g_sheets.insert(sheet.get());
  }
  auto finish = [&](LONG answer, bool shown) {
    Call(*sheet, PROPSHEETUI_REASON_DESTROY, shown ? TRUE : FALSE);
    {
      std::lock_guard hold(g_sheets_lock);
      g_sheets.erase(sheet.get());
    }
    // Pages that never reached a sheet are the call's to free.
    for (HPROPSHEETPAGE page : sheet->pages) FreePage(page);
    if (pResult) *pResult = static_cast<DWORD>(answer < 0 ? CPSUI_CANCEL : answer);
    return answer;
  };

  if (Call(*sheet, PROPSHEETUI_REASON_INIT, 0) <= 0 || sheet->pages.empty()) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return finish(ERR_CPSUI_GETLASTERROR, false);
  }
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof(PROPSHEETUI_INFO_HEADER);
  header.hWndParent = hWndOwner;
  Call(*sheet, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));

  PROPSHEETHEADERW frame{};
  frame.dwSize = sizeof(PROPSHEETHEADERW);
  frame.dwFlags = ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0) |
                  ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0);
  frame.hwndParent = header.hWndParent ? header.hWndParent : hWndOwner;
  frame.hInstance = header.hInst;
  frame.pszCaption = header.pTitle;
  frame.nPages = static_cast<UINT>(sheet->pages.size());
  // The sheet takes the pages' handles from here on.
  std::vector<HPROPSHEETPAGE> handed = std::move(sheet->pages);
  sheet->pages.clear();
  frame.phpage = handed.data();
  if (PropertySheetW(&frame) < 0) return finish(ERR_CPSUI_GETLASTERROR, false);
  return finish(sheet->result == CPSUI_OK ? CPSUI_OK : CPSUI_CANCEL, true);
}
