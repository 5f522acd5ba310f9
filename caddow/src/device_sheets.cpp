// DrvDevicePropertySheets and PrinterProperties: the printer's own settings
// (the Communication and About pages).
#include <optional>

#include "devmode_user.h"
#include "driver_common/printer_handle.h"
#include "module_state.h"
#include "platform/base/last_error.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "printer_store.h"
#include "platform/user/resource.h"
#include "sheet_pages.h"
#include "text_sources.h"
#include "ui_text.h"

#define CADDOW_EXPORT extern "C" __attribute__((visibility("default")))

namespace caddow {
namespace {

using CommonPropertySheetUIFunction = LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

LONG InitDeviceSheet(PROPSHEETUI_INFO& info, SheetContext& context) {
  BuildSheetOptionItems(context);
  context.callback = info.pfnComPropSheet;
  context.callback_handle = info.hComPropSheet;
  struct PageRow {
    WORD template_id;
    UINT title_id;
    DWORD flags;
    DLGPROC proc;
  };
  // The Communication page is made with the sheet, so that its apply (the
  // model discovery) runs even when the page was never shown.
  const PageRow pages[] = {{kCommunicationPageTemplate, 12400, PSP_HASHELP | PSP_PREMATURE, CommunicationPageProc},
                           {kAboutPageTemplate, 10006, 0, AboutPageProc}};
  LONG_PTR added = 0;
  for (const PageRow& row : pages) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(page);
    page.dwFlags = row.flags;
    std::u16string title;
    if (HasTextSource()) {
      title = GetUIText(row.title_id);
      page.dwFlags |= PSP_USETITLE;
      page.pszTitle = title.c_str();
    }
    page.hInstance = ModuleHandle();
    page.pszTemplate = MAKEINTRESOURCEW(row.template_id);
    page.pfnDlgProc = row.proc;
    page.lParam = reinterpret_cast<LPARAM>(&context.option_items);
    added = info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
  }
  info.UserData = reinterpret_cast<ULONG_PTR>(&context);
  info.Result = 1;
  return added != 0 ? 1 : -1;
}

}  // namespace
}  // namespace caddow

using namespace caddow;

CADDOW_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  if (pPSUIInfo == nullptr) return -1;
  auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(pPSUIInfo->lParamInit);
  if (header == nullptr) return -1;
  auto* context = reinterpret_cast<SheetContext*>(pPSUIInfo->UserData);
  switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      std::u16string name = header->pszPrinterName ? header->pszPrinterName : u"";
      if (name.empty()) {
        if (auto info = driver_common::ReadPrinterInfo2(header->hPrinter); info && info->info().pPrinterName) {
          name = info->info().pPrinterName;
        }
      }
      KeepQueueNames(header->hPrinter);
      context = CreateSheetContext(name.c_str(), header->hPrinter);
      if (context == nullptr) return -1;
      if (header->Flags & DPS_NOPERMISSION) context->write_access = false;
      const LONG answer = InitDeviceSheet(*pPSUIInfo, *context);
      if (answer <= 0) EndSheet(*pPSUIInfo, context);
      return answer;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return FillSheetInfoHeader(reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam));
    case PROPSHEETUI_REASON_DESTROY:
      EndPortMonitorBrowser();
      EndSheet(*pPSUIInfo, context);
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      if (context == nullptr) return -1;
      // A user without the right to change the printer changes nothing.
      if (!context->write_access) return 1;
      DRVSETTINGS settings = context->settings;
      SyncSettingsWithPrinter(settings, context->printer_name.c_str(), context->printer, 0);
      WriteSheetSettings(*context, settings);
      return 1;
    }
  }
  return -1;
}

// PrinterProperties: the device sheet through compstui. NB: a compstui that
// cannot be loaded or bound, or a sheet it cannot show, is a failure (FALSE
// with the last error), never a sheet reported as shown.
CADDOW_EXPORT BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof(header);
  header.hPrinter = hPrinter;
  {
    ModuleLockGuard lock;
    DWORD permission = 1;
    if (SetPrinterDataW(hPrinter, const_cast<LPWSTR>(u"Permission"), REG_DWORD, reinterpret_cast<LPBYTE>(&permission),
                        sizeof permission) != ERROR_SUCCESS) {
      header.Flags |= DPS_NOPERMISSION;
    }
  }
  HMODULE compstui = LoadLibraryW(u"compstui.dll");
  if (compstui == nullptr) return FALSE;
  auto common = reinterpret_cast<CommonPropertySheetUIFunction>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
  if (common == nullptr) {
    const DWORD error = GetLastError();
    FreeLibrary(compstui);
    SetLastError(error);
    return FALSE;
  }
  DWORD result = 1;
  const LONG answer = common(hWnd, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  const DWORD error = GetLastError();
  FreeLibrary(compstui);
  if (answer < 0) {
    SetLastError(error != ERROR_SUCCESS ? error : static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return FALSE;
  }
  return result != 0;
}
