// CreatePropertySheetPageW and DestroyPropertySheetPage: page handles that
// own a copy of their record.
#include "sheet_pages.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace platform::propsheet::internal {
namespace {

std::mutex g_pages_lock;
std::set<HPROPSHEETPAGE> g_pages;

}  // namespace

bool IsLivePage(HPROPSHEETPAGE page) {
  std::lock_guard hold(g_pages_lock);
  return g_pages.count(page) != 0;
}

void FreePage(HPROPSHEETPAGE page) {
  {
    std::lock_guard hold(g_pages_lock);
    if (g_pages.erase(page) == 0) return;
  }
  delete page;
}

}  // namespace platform::propsheet::internal

using namespace platform::propsheet::internal;

extern "C" HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  const PROPSHEETPAGEW* given = constPropSheetPagePointer;
  if (!given || given->dwSize < PROPSHEETPAGEW_V1_SIZE || given->dwSize > sizeof(PROPSHEETPAGEW) ||
      !given->pszTemplate || !given->pfnDlgProc || (given->dwFlags & PSP_DLGINDIRECT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* page = new (std::nothrow) _PSP;
  if (!page) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Only the bytes the caller's record has are read; the rest stay zero.
  std::memcpy(&page->page, given, given->dwSize);
  page->page.dwSize = sizeof(PROPSHEETPAGEW);
  if ((page->page.dwFlags & PSP_USETITLE) && page->page.pszTitle && !IS_INTRESOURCE(page->page.pszTitle)) {
    page->title = platform::WideView(page->page.pszTitle);
    page->page.pszTitle = page->title.c_str();
  }
  std::lock_guard hold(g_pages_lock);
  g_pages.insert(page);
  return page;
}

extern "C" BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage) {
  if (!IsLivePage(hPSPage)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  FreePage(hPSPage);
  return TRUE;
}
