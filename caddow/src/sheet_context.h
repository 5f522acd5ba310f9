// The working state of one open property sheet, and the option-item list
// the document sheet keeps for the common property-sheet UI.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "platform/propsheet/compstui.h"
#include "platform/propsheet/driver_ui.h"
#include "preview_panels.h"

namespace caddow {

// One option item: a header (no choices) or a list of choices, the settings
// field it mirrors (its data id) and the chosen index.
struct SheetOptionItem {
  UINT name_id = 0;
  LONG data_id = 0;  // 0 for a header
  std::vector<UINT> option_ids;
  LONG selection = 0;
};

// The data ids the apply callback understands.
enum OptionDataId : LONG {
  kItemPaperRow = 1,
  kItemLandscape = 2,
  kItemCopies = 3,
  kItemSourceIndex = 4,
  kItemResolutionIndex = 5,
  kItemCodeAIndex = 6,
  kItemCodeBIndex = 7,
  kItemCollate = 8,
  kItemHeaderFlag = 9,
};

struct SheetContext;

// What the option-item callback is handed: the reason, the list and the sheet.
struct OptionItemsCallbackParam {
  WORD reason = 0;
  std::vector<SheetOptionItem>* items = nullptr;
  SheetContext* context = nullptr;
};
using OptionItemsCallback = LONG (*)(OptionItemsCallbackParam& param);

// The list is each page's parameter (PROPSHEETPAGEW.lParam); it leads back
// to its sheet.
struct SheetOptionItems {
  std::vector<SheetOptionItem> items;
  OptionItemsCallback callback = nullptr;
  SheetContext* context = nullptr;
};

struct SheetContext {
  std::u16string printer_name;
  HANDLE printer = nullptr;
  int profile_index = -1;
  HMODULE profile_resources = nullptr;  // the page templates' module when loaded
  DRVSETTINGS settings{};
  DRVDEVMODE devmode{};
  SheetOptionItems option_items;
  bool write_access = false;
  PFNCOMPROPSHEET callback = nullptr;
  HANDLE callback_handle = nullptr;
  DOCUMENTPROPERTYHEADER* document = nullptr;  // document sheets only
  // The settings the last apply wrote, so that a round of applies over
  // several pages writes them once.
  std::optional<DRVSETTINGS> last_written;
  // The user chosen on the FAX page, written into the queue's default
  // DEVMODE when the sheet is applied (a cancelled sheet keeps the old one).
  std::optional<DRVUSERINFO> chosen_user;
  // A page is showing its values: the notifications its own changes of the
  // controls send are not the user's.
  bool showing_values = false;
  // The HTTP port the Communication page showed last.
  LONG shown_http_port = 0;
  // The preview panels of each page that shows them.
  std::map<HWND, PagePanels> panels;
  // The tooltip windows of each page and dialog.
  std::map<HWND, std::vector<HWND>> tooltips;
};

// CreateSheetContext: the printer's names, profile and settings (the queue's
// PrinterData, or the defaults); null when the context cannot be allocated.
SheetContext* CreateSheetContext(LPCWSTR printer_name, HANDLE printer);
void FreeSheetContext(SheetContext* context);

// Builds the option-item list from the working settings.
void BuildSheetOptionItems(SheetContext& context);
// Copies the working settings into the items' selections.
void SettingsToOptionItems(SheetContext& context);

// OptionItemsApplied: the list's callback (4 for an apply, else 0).
LONG OptionItemsApplied(OptionItemsCallbackParam& param);

// The settings as a DEVMODE built from them, checked and read back: what a
// write keeps of them.
DRVSETTINGS ValidatedSettings(const DRVSETTINGS& settings);
// Writes `settings` validated as the queue's PrinterData unless the same
// settings were written last by this sheet; true when written.
bool WriteSheetSettings(SheetContext& context, const DRVSETTINGS& settings);

// Whether the document sheet edits the user's defaults (DM_USER_DEFAULT).
bool EditsUserDefaults(const SheetContext& context);

// The queue's OptionalFunction, read afresh.
std::optional<DWORD> QueueOptionalFunction(const SheetContext& context);

}  // namespace caddow
