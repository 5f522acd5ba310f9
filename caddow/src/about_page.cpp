// The About page of the device sheet (dialog 112), the About dialog (106)
// the document pages open, and the Options dialog (118) of the Paper page.
#include "module_state.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "context_help.h"
#include "sheet_pages.h"
#include "text_sources.h"
#include "ui_text.h"

namespace caddow {

INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    AttachPageContext(page, lparam);
    if (HasTextSource()) {
      SetWindowTextW(page, GetUIText(10006));
      if (GetDlgItem(page, IDOK)) SetDlgItemUIText(page, IDOK, 11013);
    }
    SetDlgItemUIText(page, 1353, kLanguageVersionTextId);
    SetDlgItemTextW(page, 1351, KeptQueueNames().driver.c_str());
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(page, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

namespace {
constexpr UINT kOptionsTooltips[][2] = {{1701, 21031}, {1702, 21032}, {1, 21034}, {2, 21033}};
}  // namespace

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* context = reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      context = reinterpret_cast<SheetContext*>(lparam);
      if (HasTextSource()) {
        SetWindowTextW(dialog, GetUIText(10015));
        SetDlgItemUIText(dialog, 1701, 12200);
        SetDlgItemUIText(dialog, 1702, 12201);
        SetDlgItemUIText(dialog, IDOK, 11013);
        SetDlgItemUIText(dialog, IDCANCEL, 11014);
      }
      if (context) CheckDlgButton(dialog, 1701, context->settings.Blocks.GraphicEnhanced ? BST_CHECKED : BST_UNCHECKED);
      AddTooltips(dialog, context, ModuleHandle(), kOptionsTooltips, std::size(kOptionsTooltips));
      RemoveContextHelpButton(dialog);
      return TRUE;
    case WM_DESTROY:
      DestroyTooltips(dialog, context);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        if (context) context->settings.Blocks.GraphicEnhanced = IsDlgButtonChecked(dialog, 1701) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_HELP:
      PageHelp(dialog, 0, kHelpWmHelp, lparam);
      return TRUE;
  }
  return FALSE;
}

}  // namespace caddow
