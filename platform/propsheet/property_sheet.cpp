// PropertySheetW: the modal frame, its tab control and buttons, and the
// notifications of its pages (prsht.h).
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "sheet_pages.h"

namespace platform::propsheet::internal {
namespace {

// Room around the pages inside the frame, in pixels: the tab control's
// border and tab row, the gaps, the button row.
constexpr int kMargin = 7;
constexpr int kTabRowHeight = 24;
constexpr int kTabBorder = 4;
constexpr int kButtonGap = 6;

struct SheetPage {
  HPROPSHEETPAGE handle = nullptr;
  HWND window = nullptr;  // made when first shown (or at the start with PSP_PREMATURE)
  bool create_refused = false;
  bool changed = false;
};

struct Sheet {
  std::vector<SheetPage> pages;
  std::u16string caption;
  bool apply_button = true;
  bool help_button = false;
  UINT start_page = 0;
  int current = -1;
  bool applied = false;  // a round of PSN_APPLY ended well
  POINT page_origin{0, 0};
  SIZE page_size{0, 0};
};

Sheet* SheetOf(HWND frame) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(frame, DWLP_USER)); }

// The template's size in dialog units, or nothing when it cannot be read.
std::optional<SIZE> TemplateSize(const PROPSHEETPAGEW& page) {
  HRSRC found = FindResourceW(page.hInstance, page.pszTemplate, RT_DIALOG);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(page.hInstance, found);
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes) return std::nullopt;
  auto read = platform::user::ReadDialogTemplate(std::span<const BYTE>(bytes, SizeofResource(page.hInstance, found)));
  if (!read) return std::nullopt;
  return SIZE{read->cx, read->cy};
}

std::optional<std::u16string> TemplateCaption(const PROPSHEETPAGEW& page) {
  HRSRC found = FindResourceW(page.hInstance, page.pszTemplate, RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(page.hInstance, found) : nullptr;
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes) return std::nullopt;
  auto read = platform::user::ReadDialogTemplate(std::span<const BYTE>(bytes, SizeofResource(page.hInstance, found)));
  if (!read) return std::nullopt;
  return read->title;
}

LRESULT NotifyPage(HWND frame, HWND page, UINT code, LPARAM lparam) {
  PSHNOTIFY notify{{frame, 0, code}, lparam};
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  return IsWindow(page) ? GetWindowLongPtrW(page, DWLP_MSGRESULT) : 0;
}

// Makes the page's window unless it exists; false when it cannot be made.
bool EnsurePageWindow(HWND frame, Sheet& sheet, int index) {
  SheetPage& entry = sheet.pages[index];
  if (entry.window) return true;
  if (entry.create_refused) return false;
  PROPSHEETPAGEW& page = entry.handle->page;
  if ((page.dwFlags & PSP_USECALLBACK) && page.pfnCallback &&
      page.pfnCallback(nullptr, PSPCB_CREATE, &page) == 0) {
    entry.create_refused = true;
    return false;
  }
  HWND window = CreateDialogParamW(page.hInstance, page.pszTemplate, frame, page.pfnDlgProc,
                                   reinterpret_cast<LPARAM>(&page));
  if (!window) {
    entry.create_refused = true;
    return false;
  }
  entry.window = window;
  // A page lies in the tab control's display area, hidden until it is chosen.
  ShowWindow(window, SW_HIDE);
  SetWindowPos(window, nullptr, sheet.page_origin.x, sheet.page_origin.y, sheet.page_size.cx, sheet.page_size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void UpdateApplyButton(HWND frame, const Sheet& sheet) {
  const bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](const SheetPage& p) { return p.changed; });
  EnableWindow(GetDlgItem(frame, IDC_PROPSHEET_APPLY), any);
}

// Shows page `index` (making it first); PSN_SETACTIVE follows.
bool ShowPage(HWND frame, Sheet& sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
  if (!EnsurePageWindow(frame, sheet, index)) return false;
  if (sheet.current >= 0 && sheet.current != index && sheet.pages[sheet.current].window) {
    ShowWindow(sheet.pages[sheet.current].window, SW_HIDE);
  }
  sheet.current = index;
  SendDlgItemMessageW(frame, IDC_PROPSHEET_TAB, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  HWND page = sheet.pages[index].window;
  ShowWindow(page, SW_SHOW);
  NotifyPage(frame, page, PSN_SETACTIVE, 0);
  return true;
}

// PSN_KILLACTIVE to the shown page: true when the page lets itself be left.
bool LeaveCurrentPage(HWND frame, Sheet& sheet) {
  if (sheet.current < 0 || !sheet.pages[sheet.current].window) return true;
  return NotifyPage(frame, sheet.pages[sheet.current].window, PSN_KILLACTIVE, 0) == FALSE;
}

// A round of PSN_APPLY; true when every made page accepted it.
bool ApplyPages(HWND frame, Sheet& sheet, bool closing) {
  if (!LeaveCurrentPage(frame, sheet)) return false;
  for (int index = 0; index < static_cast<int>(sheet.pages.size()); ++index) {
    HWND page = sheet.pages[index].window;
    if (!page) continue;
    const LRESULT answer = NotifyPage(frame, page, PSN_APPLY, closing ? TRUE : FALSE);
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
      if (answer == PSNRET_INVALID) ShowPage(frame, sheet, index);
      return false;
    }
  }
  for (SheetPage& page : sheet.pages) page.changed = false;
  sheet.applied = true;
  UpdateApplyButton(frame, sheet);
  return true;
}

void CancelSheet(HWND frame, Sheet& sheet) {
  if (sheet.current >= 0 && sheet.pages[sheet.current].window &&
      NotifyPage(frame, sheet.pages[sheet.current].window, PSN_QUERYCANCEL, 0) != FALSE) {
    return;
  }
  for (SheetPage& page : sheet.pages) {
    if (page.window) NotifyPage(frame, page.window, PSN_RESET, 0);
  }
  EndDialog(frame, sheet.applied ? 1 : 0);
}

// Sizes the frame to its largest page and places the tab control and the
// buttons around it.
void LayOut(HWND frame, Sheet& sheet) {
  SIZE units{0, 0};
  for (const SheetPage& page : sheet.pages) {
    std::optional<SIZE> size = TemplateSize(page.handle->page);
    if (!size) continue;
    units.cx = std::max(units.cx, size->cx);
    units.cy = std::max(units.cy, size->cy);
  }
  RECT pixels{0, 0, units.cx, units.cy};
  MapDialogRect(frame, &pixels);
  sheet.page_size = SIZE{pixels.right, pixels.bottom};
  sheet.page_origin = POINT{kMargin + kTabBorder, kMargin + kTabRowHeight};

  RECT button{};
  GetWindowRect(GetDlgItem(frame, IDOK), &button);
  const int button_width = button.right - button.left, button_height = button.bottom - button.top;
  const int tab_width = sheet.page_size.cx + 2 * kTabBorder;
  const int tab_height = sheet.page_size.cy + kTabRowHeight + kTabBorder;
  const int client_width = std::max(tab_width, 4 * button_width + 3 * kButtonGap) + 2 * kMargin;
  const int button_top = kMargin + tab_height + kMargin;
  const int client_height = button_top + button_height + kMargin;

  MoveWindow(GetDlgItem(frame, IDC_PROPSHEET_TAB), kMargin, kMargin, client_width - 2 * kMargin, tab_height, FALSE);
  // The buttons from the right: Help, Apply, Cancel, OK, leaving out the hidden.
  int right = client_width - kMargin;
  for (int id : {IDC_PROPSHEET_HELP, IDC_PROPSHEET_APPLY, IDCANCEL, IDOK}) {
    HWND control = GetDlgItem(frame, id);
    if (!control || !(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) continue;
    MoveWindow(control, right - button_width, button_top, button_width, button_height, FALSE);
    right -= button_width + kButtonGap;
  }
  RECT outer{0, 0, client_width, client_height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(frame, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(frame, GWL_EXSTYLE)));
  SetWindowPos(frame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::u16string TabText(const PROPSHEETPAGEW& page) {
  if ((page.dwFlags & PSP_USETITLE) && page.pszTitle) {
    if (IS_INTRESOURCE(page.pszTitle)) {
      WCHAR text[256] = {};
      LoadStringW(page.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(page.pszTitle)), text, 256);
      return text;
    }
    return std::u16string(platform::WideView(page.pszTitle));
  }
  return TemplateCaption(page).value_or(u"");
}

BOOL InitFrame(HWND frame, Sheet& sheet) {
  SetWindowLongPtrW(frame, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  SetWindowTextW(frame, sheet.caption.c_str());
  if (!sheet.apply_button) ShowWindow(GetDlgItem(frame, IDC_PROPSHEET_APPLY), SW_HIDE);
  EnableWindow(GetDlgItem(frame, IDC_PROPSHEET_APPLY), FALSE);
  if (sheet.help_button) ShowWindow(GetDlgItem(frame, IDC_PROPSHEET_HELP), SW_SHOW);
  LayOut(frame, sheet);

  HWND tab = GetDlgItem(frame, IDC_PROPSHEET_TAB);
  for (std::size_t index = 0; index < sheet.pages.size(); ++index) {
    std::u16string text = TabText(sheet.pages[index].handle->page);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(tab, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
  }
  for (std::size_t index = 0; index < sheet.pages.size(); ++index) {
    if (sheet.pages[index].handle->page.dwFlags & PSP_PREMATURE) EnsurePageWindow(frame, sheet, static_cast<int>(index));
  }
  const int start = sheet.start_page < sheet.pages.size() ? static_cast<int>(sheet.start_page) : 0;
  if (!ShowPage(frame, sheet, start)) {
    // A sheet whose first page cannot be made shows the next one that can.
    for (int index = 0; index < static_cast<int>(sheet.pages.size()); ++index) {
      if (ShowPage(frame, sheet, index)) break;
    }
  }
  return FALSE;
}

int PageIndexOf(const Sheet& sheet, HWND page) {
  for (std::size_t index = 0; index < sheet.pages.size(); ++index) {
    if (sheet.pages[index].window == page && page) return static_cast<int>(index);
  }
  return -1;
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return InitFrame(frame, *reinterpret_cast<Sheet*>(lparam));
  Sheet* sheet = SheetOf(frame);
  if (!sheet) return FALSE;
  auto answer = [frame](LRESULT value) {
    SetWindowLongPtrW(frame, DWLP_MSGRESULT, value);
    return TRUE;
  };
  switch (message) {
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!header || header->idFrom != static_cast<UINT_PTR>(IDC_PROPSHEET_TAB)) return FALSE;
      if (header->code == TCN_SELCHANGING) return answer(LeaveCurrentPage(frame, *sheet) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) {
        const int chosen = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
        if (!ShowPage(frame, *sheet, chosen)) SendMessageW(header->hwndFrom, TCM_SETCURSEL, sheet->current, 0);
        return answer(0);
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          if (ApplyPages(frame, *sheet, true)) EndDialog(frame, 1);
          return TRUE;
        case IDCANCEL:
          CancelSheet(frame, *sheet);
          return TRUE;
        case IDC_PROPSHEET_APPLY:
          ApplyPages(frame, *sheet, false);
          return TRUE;
        case IDC_PROPSHEET_HELP:
          if (sheet->current >= 0 && sheet->pages[sheet->current].window) {
            NotifyPage(frame, sheet->pages[sheet->current].window, PSN_HELP, 0);
          }
          return TRUE;
      }
      return FALSE;
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      const int index = PageIndexOf(*sheet, reinterpret_cast<HWND>(wparam));
      if (index < 0) return answer(0);
      sheet->pages[index].changed = message == PSM_CHANGED;
      UpdateApplyButton(frame, *sheet);
      return answer(0);
    }
    case PSM_APPLY:
      return answer(ApplyPages(frame, *sheet, false) ? TRUE : FALSE);
    case PSM_SETCURSEL: {
      int index = lparam ? PageIndexOf(*sheet, reinterpret_cast<HWND>(lparam)) : static_cast<int>(wparam);
      if (lparam) {
        for (std::size_t i = 0; i < sheet->pages.size(); ++i) {
          if (sheet->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lparam)) index = static_cast<int>(i);
        }
      }
      if (!LeaveCurrentPage(frame, *sheet)) return answer(FALSE);
      return answer(ShowPage(frame, *sheet, index) ? TRUE : FALSE);
    }
    case PSM_GETTABCONTROL:
      return answer(reinterpret_cast<LRESULT>(GetDlgItem(frame, IDC_PROPSHEET_TAB)));
    case PSM_GETCURRENTPAGEHWND:
      return answer(sheet->current >= 0 ? reinterpret_cast<LRESULT>(sheet->pages[sheet->current].window) : 0);
    case WM_DESTROY:
      for (SheetPage& page : sheet->pages) {
        PROPSHEETPAGEW& record = page.handle->page;
        if (page.window) DestroyWindow(page.window);
        page.window = nullptr;
        if ((record.dwFlags & PSP_USECALLBACK) && record.pfnCallback) record.pfnCallback(nullptr, PSPCB_RELEASE, &record);
      }
      return FALSE;
  }
  return FALSE;
}

// The module that holds the frame's template: this library.
HMODULE ThisModule() {
  static const int anchor = 0;
  return platform::GetModuleOfAddress(&anchor);
}

}  // namespace
}  // namespace platform::propsheet::internal

using namespace platform::propsheet::internal;

extern "C" INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  if (!lppsph || lppsph->dwSize < sizeof(PROPSHEETHEADERW) || lppsph->nPages == 0 ||
      (lppsph->dwFlags & PSH_PROPSHEETPAGE ? lppsph->ppsp == nullptr : lppsph->phpage == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet sheet;
  std::vector<HPROPSHEETPAGE> made;  // pages the sheet made from records, freed with it
  for (UINT index = 0; index < lppsph->nPages; ++index) {
    HPROPSHEETPAGE page = nullptr;
    if (lppsph->dwFlags & PSH_PROPSHEETPAGE) {
      page = CreatePropertySheetPageW(&lppsph->ppsp[index]);
    } else if (IsLivePage(lppsph->phpage[index])) {
      page = lppsph->phpage[index];
    } else {
      SetLastError(ERROR_INVALID_HANDLE);
    }
    if (!page) {
      DWORD error = GetLastError();
      for (SheetPage& taken : sheet.pages) FreePage(taken.handle);
      // The caller's handles belong to the sheet even when it cannot be made.
      if (!(lppsph->dwFlags & PSH_PROPSHEETPAGE)) {
        for (UINT rest = index; rest < lppsph->nPages; ++rest) FreePage(lppsph->phpage[rest]);
      }
      SetLastError(error);
      return -1;
    }
    sheet.pages.push_back(SheetPage{page});
  }
  std::u16string caption(platform::WideView(IS_INTRESOURCE(lppsph->pszCaption) ? nullptr : lppsph->pszCaption));
  // A sheet with no caption of its own is titled "Properties" alone.
  if (lppsph->dwFlags & PSH_PROPTITLE) caption += caption.empty() ? u"Properties" : u" Properties";
  sheet.caption = caption;
  sheet.apply_button = !(lppsph->dwFlags & PSH_NOAPPLYNOW);
  sheet.help_button = (lppsph->dwFlags & PSH_HASHELP) != 0;
  sheet.start_page = lppsph->nStartPage;

  const INT_PTR result = DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(platform::propsheet::kSheetFrameTemplate),
                                         lppsph->hwndParent, FrameProc, reinterpret_cast<LPARAM>(&sheet));
  for (SheetPage& page : sheet.pages) FreePage(page.handle);
  return result;
}
