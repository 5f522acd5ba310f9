// DrvDocumentPropertySheets: the document settings with the common
// property-sheet UI, or without any user interface through a
// DOCUMENTPROPERTYHEADER (DocumentProperties).
#include <cstring>
#include <optional>

#include "driver_common/country_code.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_copy.h"
#include "driver_common/devmode_merge.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/driver_config.h"
#include "driver_common/option_rules.h"
#include "driver_common/paper_names.h"
#include "driver_common/printer_config.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "devmode_user.h"
#include "module_state.h"
#include "paint_caller.h"
#include "paper_names.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/shell/os_version.h"
#include "printer_store.h"
#include "platform/user/resource.h"
#include "sheet_pages.h"
#include "text_sources.h"
#include "ui_text.h"

#define CADDOW_EXPORT extern "C" __attribute__((visibility("default")))

namespace caddow {
namespace {

constexpr DWORD kDriverDevModeBytes = sizeof(DRVDEVMODE);

DRVDEVMODE* AsDriverDevMode(DEVMODEW* devmode) { return reinterpret_cast<DRVDEVMODE*>(devmode); }

// Whether a caller's DEVMODE holds the driver's whole record: its header
// says so, and so (for pdmOut) does the size the caller gave for it.
bool HoldsDriverDevMode(const DEVMODEW* devmode) {
  return devmode != nullptr && devmode->dmSize >= sizeof(DEVMODEW) && devmode->dmDriverExtra >= kDriverExtraSize;
}

bool IsWindows2000() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  return GetVersionExW(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0;
}

// The base settings of a DEVMODE made without a sheet: the queue's default
// DEVMODE when it validates, else PrinterData, else the defaults.
void BaseSettings(HANDLE printer, const driver_common::PrinterInfo2* info, DRVSETTINGS& settings) {
  if (info != nullptr) {
    const DEVMODEW* queue = info->info().pDevMode;
    if (HoldsDriverDevMode(queue)) {
      DRVDEVMODE copy;
      std::memcpy(&copy, queue, sizeof copy);
      if (driver_common::ValidateDevMode(copy)) {
        driver_common::SetDefaultSettings(settings);
        driver_common::SettingsFromDevMode(copy, settings);
        return;
      }
    }
  }
  if (DRVSETTINGS* stored = driver_common::GetPrinterDataFromRegistry(printer)) {
    settings = *stored;
    GlobalFree(stored);
    return;
  }
  driver_common::SetDefaultSettings(settings);
}

}  // namespace

// DocumentPropertyHeader: the call without a sheet. NB: pdmOut is written
// only when the caller's cbOut and the record's own header both hold the
// driver's 5096 bytes; a smaller buffer is left alone (and the call fails
// with ERROR_INSUFFICIENT_BUFFER) rather than overrun.
LONG DocumentPropertyHeader(DOCUMENTPROPERTYHEADER& header) {
  const DWORD given = header.cbOut;
  header.cbOut = kDriverDevModeBytes;
  if (header.fMode == 0 || header.pdmOut == nullptr) return static_cast<LONG>(kDriverDevModeBytes);
  if (given < kDriverDevModeBytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }
  std::optional<driver_common::PrinterInfo2> info = driver_common::ReadPrinterInfo2(header.hPrinter);
  if (info) KeepQueueNames(header.hPrinter);

  DRVSETTINGS base;
  BaseSettings(header.hPrinter, info ? &*info : nullptr, base);
  DRVDEVMODE* in = HoldsDriverDevMode(header.pdmIn) ? AsDriverDevMode(header.pdmIn) : nullptr;
  if (header.pdmIn != nullptr && (in == nullptr || !driver_common::ValidateDevMode(*in))) {
    // A pdmIn that is not the driver's valid record is rebuilt in place only
    // when it is large enough to hold the rebuilt one.
    if (in != nullptr) driver_common::DevModeFromSettings(*in, &base);
  }
  if (header.fMode & (DM_UPDATE | DM_COPY)) {
    base.Blocks.PaintCaller = IsPaintCaller();
    DRVDEVMODE* out = AsDriverDevMode(header.pdmOut);
    if (header.pdmOut != header.pdmIn) driver_common::DevModeFromSettings(*out, &base);
    driver_common::MergeDevMode(header.fMode, out, in);
    driver_common::SettingsFromDevMode(*out, base);
    std::u16string name = info && info->info().pPrinterName ? info->info().pPrinterName : u"";
    RefreshDevModeUser(name.c_str(), *out);
  }
  return 1;
}

namespace {

// The document sheet's INIT: the context, the rules, the pages.
LONG InitDocumentSheet(PROPSHEETUI_INFO& info, DOCUMENTPROPERTYHEADER& header, SheetContext& context) {
  DRVDEVMODE* in = AsDriverDevMode(header.pdmIn);
  DRVDEVMODE* out = AsDriverDevMode(header.pdmOut);
  if (in == nullptr && out == nullptr) return -1;
  context.document = &header;
  if (in != nullptr && out != nullptr) {
    // NB: the merge goes into the sheet's own copy of pdmOut, so that a
    // cancelled sheet leaves the caller's record as it was; the result
    // reaches pdmOut only when the sheet is applied.
    if (header.cbOut >= sizeof(DRVDEVMODE) && HoldsDriverDevMode(header.pdmOut)) {
      std::memcpy(&context.devmode, out, sizeof(DRVDEVMODE));
    } else {
      driver_common::DevModeFromSettings(context.devmode, &context.settings);
    }
    driver_common::MergeDevMode(header.fMode, &context.devmode, in);
    driver_common::SettingsFromDevMode(context.devmode, context.settings);
    RefreshDevModeUser(context.printer_name.c_str(), context.devmode);
  }
  SyncSettingsWithPrinter(context.settings, context.printer_name.c_str(), context.printer, 1);
  ApplyDeviceOptionRules(context.settings);
  if (!driver_common::IsLocalPortKind(context.printer)) {
    DRVBLOCKS& b = context.settings.Blocks;
    b.Zoom = 1000;
    b.FitToPaper = 0;
    b.Nup = 0;
    b.NupBorder = 0;
    b.BookletPaper = 0;
  }
  if (context.profile_index >= 0 && !driver_common::GetProfileUIFlag(context.profile_index, u"Shift")) {
    context.settings.Blocks.ShiftOutput = 0;
  }
  ApplyFunctionRules(context.settings, QueueOptionalFunction(context));
  BuildSheetOptionItems(context);
  context.callback = info.pfnComPropSheet;
  context.callback_handle = info.hComPropSheet;

  struct PageRow {
    WORD template_id;
    UINT title_id;
    DLGPROC proc;
  };
  const PageRow pages[] = {{kPaperPageTemplate, 10012, PaperPageProc}, {kFaxPageTemplate, 10013, FaxPageProc}};
  for (const PageRow& row : pages) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(page);
    page.dwFlags = PSP_HASHELP;
    std::u16string title;
    if (HasTextSource()) {
      title = GetUIText(row.title_id);
      page.dwFlags |= PSP_USETITLE;
      page.pszTitle = title.c_str();
    }
    page.hInstance = DocumentPageModule(context);
    page.pszTemplate = MAKEINTRESOURCEW(row.template_id);
    page.pfnDlgProc = row.proc;
    page.lParam = reinterpret_cast<LPARAM>(&context.option_items);
    if (info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0) ==
        0) {
      return -1;
    }
  }
  info.UserData = reinterpret_cast<ULONG_PTR>(&context);
  info.Result = 1;
  return 1;
}

SHORT ResolutionOfChoice(LONG choice) { return choice == 2 ? 400 : choice == 3 ? 600 : 200; }
SHORT RemoteResolutionCode(LONG choice) { return choice == 2 ? -2 : choice == 3 ? -3 : -1; }

// SET_RESULT: the sheet's DEVMODE into the caller's pdmOut.
LONG SetDocumentResult(SheetContext& context, const SETRESULT_INFO& result) {
  DOCUMENTPROPERTYHEADER& header = *context.document;
  if (header.pdmOut == nullptr) return -1;
  if (result.Result == CPSUI_OK && (header.fMode & (DM_UPDATE | DM_COPY))) {
    driver_common::LoadPaperNames();
    const DRVSETTINGS checked = ValidatedSettings(context.settings);
    context.settings = checked;
    driver_common::DevModeFromSettings(context.devmode, &context.settings);
    driver_common::SettingsFromDevMode(context.devmode, context.settings);
    RefreshDevModeUser(context.printer_name.c_str(), context.devmode);
    driver_common::CopyDevModeLimited(&context.devmode.dm, header.pdmIn, header.pdmOut);
    WritePaperNamesAsPrinterDb(context.printer);
    const LONG choice = context.settings.Blocks.Resolution;
    DEVMODEW& out = *header.pdmOut;
    const SHORT dpi = ResolutionOfChoice(choice);
    const SHORT code = driver_common::UseRemoteSessionMode(context.settings.Blocks.UserInfo.RemoteSession)
                           ? RemoteResolutionCode(choice)
                           : dpi;
    out.dmPrintQuality = code;
    out.dmYResolution = code;
    out.dmLogPixels = static_cast<WORD>(dpi);
  }
  return 1;
}

}  // namespace
}  // namespace caddow

using namespace caddow;

CADDOW_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  std::optional<ModuleLockGuard> lock;
  lock.emplace();
  driver_common::GetCountryCode();

  if (pPSUIInfo == nullptr) {
    driver_common::LoadPaperNames();
    StartLindrey();
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    if (header == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    const LONG answer = DocumentPropertyHeader(*header);
    lock.reset();
    return answer;
  }

  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(pPSUIInfo->lParamInit);
  if (header == nullptr) return -1;
  std::optional<driver_common::PrinterInfo2> info = driver_common::ReadPrinterInfo2(header->hPrinter);
  if (!info) return -1;
  KeepQueueNames(header->hPrinter);
  if (header->pdmIn != nullptr &&
      (header->pdmIn->dmSize < sizeof(DEVMODEW) || header->pdmIn->dmDriverExtra < kDriverExtraSize)) {
    return -1;
  }
  if (header->pdmIn != nullptr && !driver_common::ValidateDevMode(*AsDriverDevMode(header->pdmIn))) {
    DRVSETTINGS queue;
    if (DRVSETTINGS* stored = driver_common::GetPrinterDataFromRegistry(header->hPrinter)) {
      queue = *stored;
      GlobalFree(stored);
    } else {
      driver_common::SetDefaultSettings(queue);
    }
    driver_common::DevModeFromSettings(*AsDriverDevMode(header->pdmIn), &queue);
  }
  if (IsWindows2000() && (header->fMode & (DM_COPY | DM_PROMPT | DM_MODIFY)) == (DM_COPY | DM_PROMPT | DM_MODIFY)) {
    header->fMode |= DM_USER_DEFAULT;
  }
  SheetContext* context = reinterpret_cast<SheetContext*>(pPSUIInfo->UserData);
  if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT) {
    if (header->pdmIn == nullptr && header->pdmOut != nullptr) {
      const bool valid = header->cbOut >= sizeof(DRVDEVMODE) && HoldsDriverDevMode(header->pdmOut) &&
                         driver_common::ValidateDevMode(*reinterpret_cast<DRVDEVMODE*>(header->pdmOut));
      if (!valid) DocumentPropertyHeader(*header);
    }
    context = CreateSheetContext(info->info().pPrinterName, header->hPrinter);
  }
  lock.reset();

  switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      if (context == nullptr) return -1;
      const LONG answer = InitDocumentSheet(*pPSUIInfo, *header, *context);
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
      auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam);
      if (context == nullptr || result == nullptr) return -1;
      const LONG answer = SetDocumentResult(*context, *result);
      pPSUIInfo->Result = static_cast<ULONG_PTR>(result->Result);
      return answer;
    }
  }
  return -1;
}
