// The property pages of the sheets and the dialogs they open: their
// template ids and procedures, and the helpers every page shares.
#pragma once

#include "platform/base/types.h"
#include "platform/propsheet/compstui.h"
#include "platform/propsheet/prsht.h"
#include "platform/user/resource.h"
#include "sheet_context.h"

namespace caddow {

inline constexpr WORD kAboutPageTemplate = 112;
inline constexpr WORD kPaperPageTemplate = 114;
inline constexpr WORD kFaxPageTemplate = 115;
inline constexpr WORD kOptionsDialogTemplate = 118;
inline constexpr WORD kCommunicationPageTemplate = 119;
inline constexpr WORD kAboutDialogTemplate = 106;

INT_PTR CALLBACK PaperPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FaxPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK CommunicationPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The About page and the About dialog share one procedure.
INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The sheet of a page: kept in the page's DWLP_USER from its WM_INITDIALOG
// (whose lParam is the PROPSHEETPAGEW whose lParam is the option-item list).
SheetContext* AttachPageContext(HWND page, LPARAM init_param);
SheetContext* PageContext(HWND page);

// The sheet header both sheets give the host (GET_INFO_HEADER): -1 without one.
LONG FillSheetInfoHeader(PROPSHEETUI_INFO_HEADER* sheet);
// Frees the sheet's context and forgets it in the host's record.
void EndSheet(PROPSHEETUI_INFO& info, SheetContext* context);

// Answers a page notification through DWLP_MSGRESULT.
INT_PTR AnswerPage(HWND page, LRESULT result);
// Tells the sheet that the page changed (PSM_CHANGED).
void MarkPageChanged(HWND page);

// The module the document pages' templates come from: the profile's
// resource library when loaded, else the plug-in.
HINSTANCE DocumentPageModule(const SheetContext& context);

// The page apply of the document pages (PSN_APPLY, both pages the same).
void ApplyDocumentPages(SheetContext& context);

// The layout override of Vantor.ini [UI] ControlRect<name> for `control_id`.
void ApplyControlRect(HWND page, int control_id);

// Sets a control's caption from a text id when a text source is loaded.
void SetCaptions(HWND page, const UINT (*table)[2], std::size_t count);

// AddTooltip: a "tooltips_class32" window owned by the control of the
// table entry (control id, text id) holding the control twice, once as each
// enabled state wants it; null when the page has no such control.
HWND AddTooltip(HWND page, HMODULE module, const UINT (&entry)[2]);
// The tooltips of a table, kept with the sheet until DestroyTooltips.
void AddTooltips(HWND page, SheetContext* context, HMODULE module, const UINT (*table)[2], std::size_t count);
void DestroyTooltips(HWND page, SheetContext* context);

// Shows the About dialog over `owner`.
void ShowAboutDialog(HWND owner, SheetContext* context);

}  // namespace caddow
