// The Paper page of the document sheet (dialog 114): document and output
// paper size, orientation, zoom or fit to paper, resolution.
#include <string>

#include "context_help.h"
#include "sheet_page_messages.h"
#include "driver_common/country_code.h"
#include "driver_common/default_settings.h"
#include "driver_common/measure.h"
#include "driver_common/option_rules.h"
#include "driver_common/printer_config.h"
#include "module_state.h"
#include "platform/base/profile.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "sheet_pages.h"
#include "ui_text.h"

namespace caddow {
namespace {

constexpr UINT kPaperCaptions[][2] = {
    {1106, 11104}, {1108, 11105}, {1109, 11106}, {1110, 11107}, {1111, 11108}, {1112, 11109}, {1113, 11110},
    {1116, 11111}, {1117, 11112}, {1205, 11202}, {1228, 11210}, {1229, 11211}, {1001, 11005}, {1002, 11006},
    {1101, 11101}, {1104, 11102}, {1105, 11103}, {1119, 11113}, {1120, 11114}, {1121, 11115}, {1123, 11116},
    {1131, 11117}, {1132, 11118},
};
constexpr int kLayoutOverrides[] = {1107, 1108, 1129, 1109, 1130, 1110};
// The tooltips (control, text); the page's template lacks the controls of
// the printer-feature pages, which are skipped.
constexpr UINT kPaperTooltips[][2] = {
    {1106, 20520}, {1107, 20522}, {1108, 20540}, {1109, 20551}, {1110, 20561}, {1129, 20550}, {1130, 20560},
    {1111, 20580}, {1112, 20590}, {1113, 20600}, {1114, 20591}, {1115, 20591}, {1116, 20592}, {1117, 20620},
    {1118, 20622}, {1126, 20521}, {1128, 20621}, {1205, 20850}, {1220, 20851}, {1206, 20852}, {1228, 21010},
    {1229, 21011}, {1001, 21510}, {1002, 21500}, {1101, 20500}, {1125, 20501}, {1102, 20502}, {1103, 20502},
    {1104, 20503}, {1105, 20682}, {1119, 20640}, {1120, 20641}, {1121, 20660}, {1122, 20661}, {1123, 20680},
    {1124, 20681}, {1131, 20683}, {1132, 20684},
};
// The resolution list: text ids and the choice each stands for.
constexpr UINT kResolutionTexts[][2] = {{11900, 0}, {11902, 2}, {11903, 3}};
constexpr int kZoomDigits = 3;  // the digits of 400

LRESULT ComboData(HWND page, int id, LRESULT index) { return SendDlgItemMessageW(page, id, CB_GETITEMDATA, index, 0); }

// Selects the line whose data is `value`; false when no line has it.
bool SelectComboData(HWND page, int id, LONG value) {
  const LRESULT count = SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
  for (LRESULT index = 0; index < count; ++index) {
    if (static_cast<LONG>(ComboData(page, id, index)) == value) {
      SendDlgItemMessageW(page, id, CB_SETCURSEL, index, 0);
      return true;
    }
  }
  return false;
}

void AddComboLine(HWND page, int id, UINT text_id, LONG data) {
  const LRESULT index = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetUIText(text_id)));
  if (index >= 0) SendDlgItemMessageW(page, id, CB_SETITEMDATA, index, static_cast<LPARAM>(data));
}

void Enable(HWND page, int id, bool enabled) {
  if (HWND control = GetDlgItem(page, id)) EnableWindow(control, enabled);
}

void ShowPaperValues(HWND page, SheetContext& context) {
  DRVBLOCKS& b = context.settings.Blocks;
  const bool local = driver_common::IsLocalPortKind(context.printer) != FALSE;
  Enable(page, 1112, local);
  Enable(page, 1113, local);
  if (!local) {
    b.Zoom = 1000;
    b.FitToPaper = 0;
    b.Nup = 0;
    b.NupBorder = 0;
    b.BookletPaper = 0;
  }
  const bool zoom_editable = local && b.FitToPaper == 0;
  for (int id : {1114, 1115, 1116}) Enable(page, id, zoom_editable);

  context.showing_values = true;
  if (!SelectComboData(page, 1107, b.DocumentSize)) {
    b.DocumentSize = DefaultPaperCodeForRules();
    SelectComboData(page, 1107, b.DocumentSize);
  }
  if (!SelectComboData(page, 1118, b.PaperSize)) {
    b.PaperSize = -1;
    SelectComboData(page, 1118, -1);
  }
  CheckRadioButton(page, 1109, 1110, b.Orientation == 2 ? 1110 : 1109);
  CheckRadioButton(page, 1112, 1113, b.FitToPaper ? 1113 : 1112);
  if (b.Zoom < 250 || b.Zoom > 4000) b.Zoom = 1000;
  SetDlgItemInt(page, 1114, static_cast<UINT>(b.Zoom / 10), FALSE);
  SelectComboData(page, 1206, b.Resolution);
  context.showing_values = false;
}

// The zoom edit's text kept to digits and one decimal separator of the
// user's locale, the caret kept where it was among the characters kept.
void FilterZoomText(HWND page, SheetContext& context) {
  WCHAR separator[8] = {};
  GetProfileStringW(u"intl", u"sDecimal", u".", separator, 8);
  WCHAR text[16] = {};
  GetDlgItemTextW(page, 1114, text, 16);
  DWORD caret = 0;
  SendDlgItemMessageW(page, 1114, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  std::u16string kept;
  bool separator_seen = false;
  DWORD new_caret = 0;
  for (DWORD i = 0; text[i] != 0; ++i) {
    const bool digit = text[i] >= u'0' && text[i] <= u'9';
    const bool is_separator = separator[0] != 0 && text[i] == separator[0] && !separator_seen;
    if (digit || is_separator) {
      separator_seen = separator_seen || is_separator;
      kept.push_back(text[i]);
      if (i < caret) ++new_caret;
    }
  }
  if (kept != text) {
    context.showing_values = true;
    SetDlgItemTextW(page, 1114, kept.c_str());
    SendDlgItemMessageW(page, 1114, EM_SETSEL, new_caret, new_caret);
    context.showing_values = false;
  }
}

// The zoom the edit holds: its whole percent, in tenths, held to 25..400 %.
LONG ReadZoom(HWND page) {
  WCHAR text[16] = {};
  GetDlgItemTextW(page, 1114, text, 16);
  LONG percent = 0;
  for (const WCHAR* c = text; *c >= u'0' && *c <= u'9'; ++c) percent = percent * 10 + (*c - u'0');
  const LONG zoom = percent * 10;
  if (zoom < 249) return 250;
  if (zoom > 3998) return 4000;
  return zoom;
}

void OnZoomTyped(HWND page, SheetContext& context) {
  FilterZoomText(page, context);
  DRVSETTINGS& s = context.settings;
  s.Blocks.Zoom = ReadZoom(page);
  bool changed = false;
  if (!s.Blocks.FitToPaper && s.Blocks.Zoom != 1000) {
    changed = s.Blocks.Nup != 0 || s.Blocks.NupBorder != 0 || s.Blocks.PaperSize != -1;
    s.Blocks.Nup = 0;
    s.Blocks.NupBorder = 0;
    s.Blocks.PaperSize = -1;
    changed = ApplyPaperRules(s) || changed;
  }
  if (changed) {
    // The edit keeps what the user is typing; the other controls follow.
    SelectComboData(page, 1118, -1);
  }
  MarkPageChanged(page);
}

void OnCommand(HWND page, SheetContext& context, int id, int code) {
  DRVSETTINGS& s = context.settings;
  DRVBLOCKS& b = s.Blocks;
  switch (id) {
    case 1107:
    case 1118: {
      if (code != CBN_SELCHANGE) return;
      const LRESULT index = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
      if (index < 0) return;
      const LONG value = static_cast<LONG>(ComboData(page, id, index));
      LONG& field = id == 1107 ? b.DocumentSize : b.PaperSize;
      if (field == value) return;
      field = value;
      if (id == 1118) b.PaperSizeFlag = value != -1;
      if (ApplyPaperRules(s)) ShowPaperValues(page, context);
      MarkPageChanged(page);
      return;
    }
    case 1109:
    case 1110: {
      if (code != BN_CLICKED) return;
      const LONG orientation = IsDlgButtonChecked(page, 1109) == BST_CHECKED ? 1 : 2;
      if (orientation == b.Orientation) return;
      b.Orientation = orientation;
      ApplyOrientationRules(s);
      ShowPaperValues(page, context);
      MarkPageChanged(page);
      return;
    }
    case 1112:
    case 1113: {
      if (code != BN_CLICKED) return;
      const LONG fit = IsDlgButtonChecked(page, 1113) == BST_CHECKED ? 1 : 0;
      if (fit == b.FitToPaper) return;
      b.FitToPaper = fit;
      ApplyZoomRules(s);
      ShowPaperValues(page, context);
      MarkPageChanged(page);
      return;
    }
    case 1114:
      if (code == EN_CHANGE && !context.showing_values) OnZoomTyped(page, context);
      if (code == EN_KILLFOCUS) {
        context.showing_values = true;
        SetDlgItemInt(page, 1114, static_cast<UINT>(b.Zoom / 10), FALSE);
        context.showing_values = false;
      }
      return;
    case 1206: {
      if (code != CBN_SELCHANGE) return;
      const LRESULT index = SendDlgItemMessageW(page, 1206, CB_GETCURSEL, 0, 0);
      if (index < 0) return;
      b.Resolution = static_cast<LONG>(ComboData(page, 1206, index));
      MarkPageChanged(page);
      return;
    }
    case 1229:
      if (code == BN_CLICKED &&
          DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(kOptionsDialogTemplate), page, OptionsDialogProc,
                          reinterpret_cast<LPARAM>(&context)) == IDOK) {
        MarkPageChanged(page);
      }
      return;
    case 1001:
      if (code != BN_CLICKED) return;
      driver_common::GetCountryCode();
      driver_common::SetDefaultLayoutGroup(s);
      ApplyPaperRules(s);
      ApplyZoomRules(s);
      ShowPaperValues(page, context);
      MarkPageChanged(page);
      if (HWND size = GetDlgItem(page, 1107)) SetFocus(size);
      return;
    case 1002:
      if (code == BN_CLICKED) ShowAboutDialog(page, &context);
      return;
  }
}

void OpenPaperPage(HWND page, SheetContext& context) {
  DRVSETTINGS& s = context.settings;
  SetCaptions(page, kPaperCaptions, std::size(kPaperCaptions));
  if (s.Blocks.DocumentSize == -1) {
    driver_common::GetCountryCode();
    s.Blocks.MarginUnit = driver_common::IsUSMeasure() ? 1 : 0;
  }
  AddComboLine(page, 1118, 11551, -1);
  for (const PAPERTABLEROW& row : PaperTable) {
    AddComboLine(page, 1107, static_cast<UINT>(row.NameId), row.OwnCode);
    AddComboLine(page, 1118, static_cast<UINT>(row.NameId), row.OwnCode);
  }
  for (const auto& line : kResolutionTexts) AddComboLine(page, 1206, line[0], static_cast<LONG>(line[1]));
  SendDlgItemMessageW(page, 1114, EM_LIMITTEXT, kZoomDigits, 0);
  ApplyPaperRules(s);
  s.Blocks.Copies = s.Copies;
  ShowPaperValues(page, context);
  for (int id : kLayoutOverrides) ApplyControlRect(page, id);
  for (int id : {1119, 1120}) {
    if (HWND control = GetDlgItem(page, id)) {
      ShowWindow(control, SW_HIDE);
      EnableWindow(control, FALSE);
    }
  }
  AddTooltips(page, &context, ModuleHandle(), kPaperTooltips, std::size(kPaperTooltips));
  const DWORD kind = driver_common::GetOSKind();
  if (kind == 2 || kind == 4) PageHelp(page, 0, kHelpPageOpened, 0);
}

}  // namespace

INT_PTR CALLBACK PaperPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    if (SheetContext* context = AttachPageContext(page, lparam)) {
      OpenPaperPage(page, *context);
      PreparePreview(page, *context);
      RedrawPreview(page, *context);
    }
    return TRUE;
  }
  static constexpr SheetPageKind kPage{OnCommand, ShowPaperValues, ApplyDocumentPages, kPaperPageTopic, true, true};
  return SheetPageMessage(kPage, page, message, wparam, lparam);
}

}  // namespace caddow
