// What every page of the sheets shares: its sheet, its answers, the layout
// overrides, its captions, and the apply of the document pages.
#include <array>
#include <cstring>
#include <string_view>

#include "devmode_user.h"
#include "driver_common/auth_bridges.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_copy.h"
#include "driver_common/driver_config.h"
#include "module_state.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_geometry.h"
#include "sheet_pages.h"
#include "text_sources.h"
#include "ui_text.h"

namespace caddow {
namespace {

// The layout overrides: the key's name and the controls it moves.
struct ControlRectRow {
  int control_id;
  std::u16string_view key;
  std::array<int, 6> moves;  // 0 ends the list
};
constexpr ControlRectRow kControlRects[] = {
    {1107, u"DS", {1107, 1118, 1120, 1122, 1124, 1132}},
    {1108, u"OT", {1108, 0, 0, 0, 0, 0}},
    {1129, u"PI", {1129, 0, 0, 0, 0, 0}},
    {1109, u"PR", {1109, 0, 0, 0, 0, 0}},
    {1130, u"LI", {1130, 0, 0, 0, 0, 0}},
    {1110, u"LR", {1110, 0, 0, 0, 0, 0}},
};

// The resolution choices (0, 2, 3) to their ResolutionTable rows.
LONG ResolutionIndexOfChoice(LONG choice) { return choice == 2 ? 1 : choice == 3 ? 2 : 0; }

}  // namespace

SheetContext* AttachPageContext(HWND page, LPARAM init_param) {
  const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(init_param);
  const auto* items = record != nullptr ? reinterpret_cast<const SheetOptionItems*>(record->lParam) : nullptr;
  SheetContext* context = items != nullptr ? items->context : nullptr;
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
  return context;
}

SheetContext* PageContext(HWND page) { return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER)); }

INT_PTR AnswerPage(HWND page, LRESULT result) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

void MarkPageChanged(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

HINSTANCE DocumentPageModule(const SheetContext& context) {
  return context.profile_resources != nullptr ? context.profile_resources : ModuleHandle();
}

void ApplyControlRect(HWND page, int control_id) {
  for (const ControlRectRow& row : kControlRects) {
    if (row.control_id != control_id) continue;
    std::u16string key = u"ControlRect";
    key += row.key;
    std::optional<driver_common::ControlRectOffsets> offsets = driver_common::GetControlRect(key);
    if (!offsets) return;
    for (int id : row.moves) {
      HWND control = id != 0 ? GetDlgItem(page, id) : nullptr;
      if (control == nullptr) continue;
      RECT rect{};
      GetWindowRect(control, &rect);
      POINT origin{rect.left, rect.top};
      ScreenToClient(page, &origin);
      MoveWindow(control, origin.x + offsets->x, origin.y + offsets->y, rect.right - rect.left + offsets->width,
                 rect.bottom - rect.top + offsets->height, FALSE);
    }
    return;
  }
}

void SetCaptions(HWND page, const UINT (*table)[2], std::size_t count) {
  if (!HasTextSource()) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (GetDlgItem(page, static_cast<int>(table[i][0])) != nullptr) {
      SetDlgItemUIText(page, static_cast<int>(table[i][0]), table[i][1]);
    }
  }
}

void ShowAboutDialog(HWND owner, SheetContext* context) {
  PROPSHEETPAGEW record{};
  record.lParam = context != nullptr ? reinterpret_cast<LPARAM>(&context->option_items) : 0;
  DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(kAboutDialogTemplate), owner, AboutPageProc,
                  reinterpret_cast<LPARAM>(&record));
}

void ApplyDocumentPages(SheetContext& context) {
  DRVSETTINGS& s = context.settings;
  DRVBLOCKS& b = s.Blocks;
  for (std::size_t row = 0; row < kPaperCount; ++row) {
    if (PaperTable[row].OwnCode == b.DocumentSize) s.PaperIndex = static_cast<LONG>(row);
  }
  s.SourceIndex = b.PaperSource;
  s.Copies = b.Copies;
  s.Landscape = b.Orientation == 2 ? 1 : 0;
  s.Collate = b.Sort;
  s.PrivateFlag = b.PrivateFlag;
  s.ResolutionIndex = ResolutionIndexOfChoice(b.Resolution);
  if (EditsUserDefaults(context)) {
    WriteSheetSettings(context, s);
  } else {
    s = ValidatedSettings(s);
    SettingsToOptionItems(context);
    driver_common::DevModeFromSettings(context.devmode, &s);
    driver_common::SettingsFromDevMode(context.devmode, s);
    if (context.document != nullptr && context.document->pdmOut != nullptr) {
      driver_common::CopyDevModeLimited(&context.devmode.dm, context.document->pdmIn, context.document->pdmOut);
    }
  }
  if (context.chosen_user) {
    driver_common::WriteUserToDefaultDevMode(context.printer, *context.chosen_user);
    context.chosen_user.reset();
  }
  if (context.callback != nullptr) context.callback(context.callback_handle, CPSFUNC_SET_RESULT, CPSUI_OK, 0);
}

LONG FillSheetInfoHeader(PROPSHEETUI_INFO_HEADER* sheet) {
  if (sheet == nullptr) return -1;
  sheet->cbSize = sizeof(PROPSHEETUI_INFO_HEADER);
  sheet->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
  sheet->pTitle = nullptr;
  sheet->hWndParent = nullptr;
  sheet->hInst = ModuleHandle();
  sheet->IconID = 0;
  return 1;
}

void EndSheet(PROPSHEETUI_INFO& info, SheetContext* context) {
  FreeSheetContext(context);
  info.UserData = 0;
}

}  // namespace caddow
