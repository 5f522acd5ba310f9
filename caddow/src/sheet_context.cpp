// The sheet context: made at a sheet's INIT, freed at its DESTROY.
#include "sheet_context.h"

#include <cstring>
#include <new>

#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_private.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/driver_config.h"
#include "driver_common/paper_names.h"
#include "driver_common/printer_config.h"
#include "driver_common/printer_data.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "printer_store.h"

namespace caddow {

SheetContext* CreateSheetContext(LPCWSTR printer_name, HANDLE printer) {
  auto* context = new (std::nothrow) SheetContext;
  if (context == nullptr) return nullptr;
  context->printer_name = platform::WideView(printer_name);
  context->printer = printer;
  context->profile_index = driver_common::GetProfileIndex(printer);
  context->profile_resources = driver_common::LoadProfileResource(context->profile_index);
  DRVSETTINGS* stored = driver_common::GetPrinterSettings(context->printer_name.c_str(), printer);
  if (stored != nullptr) {
    context->settings = *stored;
    GlobalFree(stored);
  } else {
    driver_common::SetDefaultSettings(context->settings);
  }
  // The write-access flag: whether this user may change the printer.
  HANDLE full = nullptr;
  PRINTER_DEFAULTSW wanted{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(const_cast<LPWSTR>(context->printer_name.c_str()), &full, &wanted)) {
    context->write_access = true;
    ClosePrinter(full);
  }
  return context;
}

void FreeSheetContext(SheetContext* context) {
  if (context == nullptr) return;
  if (context->profile_resources != nullptr) FreeLibrary(context->profile_resources);
  delete context;
}

void BuildSheetOptionItems(SheetContext& context) {
  std::vector<SheetOptionItem>& items = context.option_items.items;
  items.clear();
  items.push_back({310, 0, {}, 0});
  SheetOptionItem paper{390, kItemPaperRow, {}, 0};
  for (const PAPERTABLEROW& row : PaperTable) paper.option_ids.push_back(static_cast<UINT>(row.NameId));
  items.push_back(paper);
  items.push_back({330, kItemLandscape, {331, 332}, 0});
  items.push_back({350, 0, {}, 0});
  items.push_back({411, kItemResolutionIndex, {11900, 11902, 11903}, 0});
  context.option_items.callback = OptionItemsApplied;
  context.option_items.context = &context;
  SettingsToOptionItems(context);
}

void SettingsToOptionItems(SheetContext& context) {
  for (SheetOptionItem& item : context.option_items.items) {
    switch (item.data_id) {
      case kItemPaperRow: item.selection = context.settings.PaperIndex; break;
      case kItemLandscape: item.selection = context.settings.Landscape; break;
      case kItemResolutionIndex: item.selection = context.settings.ResolutionIndex; break;
      default: break;
    }
  }
}

LONG OptionItemsApplied(OptionItemsCallbackParam& param) {
  if (param.reason != CPSUICB_REASON_APPLYNOW || param.items == nullptr || param.context == nullptr) {
    return CPSUICB_ACTION_NONE;
  }
  SheetContext& context = *param.context;
  DRVSETTINGS& s = context.settings;
  for (const SheetOptionItem& item : *param.items) {
    switch (item.data_id) {
      case kItemPaperRow: s.PaperIndex = item.selection; break;
      case kItemLandscape: s.Landscape = item.selection; break;
      case kItemCopies: s.Copies = item.selection; break;
      case kItemSourceIndex: s.SourceIndex = item.selection; break;
      case kItemResolutionIndex: s.ResolutionIndex = item.selection; break;
      case kItemCodeAIndex: s.CodeAIndex = item.selection; break;
      case kItemCodeBIndex: s.CodeBIndex = item.selection; break;
      case kItemCollate: s.Collate = item.selection; break;
      case kItemHeaderFlag: s.PrivateFlag = item.selection; break;
      default: break;
    }
  }
  if (context.document == nullptr || EditsUserDefaults(context)) WriteSheetSettings(context, s);
  return CPSUICB_ACTION_ITEMS_APPLIED;
}

DRVSETTINGS ValidatedSettings(const DRVSETTINGS& settings) {
  // A DEVMODE built before the paper names are loaded carries the default
  // paper, and reading it back would lose the chosen one.
  driver_common::LoadPaperNames();
  DRVSETTINGS kept = settings;
  DRVDEVMODE devmode;
  driver_common::DevModeFromSettings(devmode, &kept);
  driver_common::ValidateDevMode(devmode);
  driver_common::SettingsFromDevMode(devmode, kept);
  // The DEVMODE does not carry the finishing block; the settings keep theirs.
  driver_common::CopyGroup(kept.Blocks, settings.Blocks, kFinishingGroup);
  return kept;
}

bool WriteSheetSettings(SheetContext& context, const DRVSETTINGS& settings) {
  const DRVSETTINGS checked = ValidatedSettings(settings);
  if (context.last_written && std::memcmp(&*context.last_written, &checked, sizeof checked) == 0) return false;
  SetPrinterDataBlob(context.printer, &checked, sizeof checked, static_cast<int>(driver_common::BlobKind::kPrinterData));
  context.last_written = checked;
  return true;
}

bool EditsUserDefaults(const SheetContext& context) {
  return context.document != nullptr && (context.document->fMode & DM_USER_DEFAULT) != 0;
}

std::optional<DWORD> QueueOptionalFunction(const SheetContext& context) {
  DWORD value = 0;
  if (!driver_common::GetOptionalFunction(context.printer, &value)) return std::nullopt;
  return value;
}

}  // namespace caddow
