// The windows' system menus and the hand that chooses from them (menu.h).
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace {

struct MenuItem {
  UINT id = 0;
  UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_SEPARATOR
  std::u16string text;
};

struct Menu {
  HWND owner = nullptr;  // the window whose system menu it is; null: none
  std::vector<MenuItem> items;
};

// Menus by handle; a system menu also by its window. Handles are the
// addresses of the menus, which live until destroyed or until their window
// is gone (found so at the next look-up).
std::mutex g_lock;
std::map<HMENU, std::unique_ptr<Menu>> g_menus;
std::map<HWND, HMENU> g_system_menus;

void FillSystemMenu(Menu& menu, HWND window) {
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const bool placed = IsIconic(window) || IsZoomed(window);
  auto gray = [](bool can) { return can ? MF_ENABLED : MF_GRAYED; };
  menu.items = {
      {static_cast<UINT>(SC_RESTORE), gray(placed), u"&Restore"},
      {static_cast<UINT>(SC_MOVE), MF_ENABLED, u"&Move"},
      {static_cast<UINT>(SC_SIZE), gray((style & WS_THICKFRAME) != 0), u"&Size"},
      {static_cast<UINT>(SC_MINIMIZE), gray((style & WS_MINIMIZEBOX) != 0), u"Mi&nimize"},
      {static_cast<UINT>(SC_MAXIMIZE), gray((style & WS_MAXIMIZEBOX) != 0), u"Ma&ximize"},
      {0, MF_SEPARATOR, u""},
      {static_cast<UINT>(SC_CLOSE), MF_ENABLED, u"&Close\tAlt+F4"},
  };
}

// Drops the system menus whose windows are gone. Lock held.
void PruneLocked() {
  for (auto it = g_system_menus.begin(); it != g_system_menus.end();) {
    if (IsWindow(it->first)) {
      ++it;
      continue;
    }
    g_menus.erase(it->second);
    it = g_system_menus.erase(it);
  }
}

// The menu of a handle; a system menu whose window is gone is dropped.
Menu* FindLocked(HMENU handle) {
  auto found = g_menus.find(handle);
  if (found == g_menus.end()) return nullptr;
  if (found->second->owner != nullptr && !IsWindow(found->second->owner)) {
    g_system_menus.erase(found->second->owner);
    g_menus.erase(found);
    return nullptr;
  }
  return found->second.get();
}

MenuItem* FindItem(Menu& menu, UINT which, UINT flags) {
  if (flags & MF_BYPOSITION) return which < menu.items.size() ? &menu.items[which] : nullptr;
  for (MenuItem& item : menu.items) {
    if (!(item.state & MF_SEPARATOR) && item.id == which) return &item;
  }
  return nullptr;
}

}  // namespace

extern "C" HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  if (!IsWindow(hWnd) || !(static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)) & WS_SYSMENU)) return nullptr;
  std::lock_guard guard(g_lock);
  PruneLocked();
  auto found = g_system_menus.find(hWnd);
  if (found == g_system_menus.end()) {
    auto menu = std::make_unique<Menu>();
    menu->owner = hWnd;
    FillSystemMenu(*menu, hWnd);
    auto handle = reinterpret_cast<HMENU>(menu.get());
    g_menus.emplace(handle, std::move(menu));
    found = g_system_menus.emplace(hWnd, handle).first;
  } else if (bRevert) {
    FillSystemMenu(*FindLocked(found->second), hWnd);
  }
  return bRevert ? nullptr : found->second;
}

extern "C" BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  std::lock_guard guard(g_lock);
  Menu* menu = FindLocked(hMenu);
  if (menu == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem item;
  item.state = uFlags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
  if (!(uFlags & MF_SEPARATOR)) {
    item.id = static_cast<UINT>(uIDNewItem);
    if (lpNewItem != nullptr) item.text = lpNewItem;
  }
  menu->items.push_back(std::move(item));
  return TRUE;
}

extern "C" UINT WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  std::lock_guard guard(g_lock);
  Menu* menu = FindLocked(hMenu);
  MenuItem* item = menu ? FindItem(*menu, uIDEnableItem, uEnable) : nullptr;
  if (item == nullptr) return static_cast<UINT>(-1);
  const UINT previous = item->state & (MF_GRAYED | MF_DISABLED);
  item->state = (item->state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

extern "C" UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  std::lock_guard guard(g_lock);
  Menu* menu = FindLocked(hMenu);
  MenuItem* item = menu ? FindItem(*menu, uId, uFlags) : nullptr;
  return item ? item->state : static_cast<UINT>(-1);
}

extern "C" int WINAPI GetMenuItemCount(HMENU hMenu) {
  std::lock_guard guard(g_lock);
  Menu* menu = FindLocked(hMenu);
  if (menu == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(menu->items.size());
}

extern "C" UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  std::lock_guard guard(g_lock);
  Menu* menu = FindLocked(hMenu);
  if (menu == nullptr || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size()) {
    return static_cast<UINT>(-1);
  }
  const MenuItem& item = menu->items[static_cast<std::size_t>(nPos)];
  return (item.state & MF_SEPARATOR) ? static_cast<UINT>(-1) : item.id;
}

extern "C" int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
  std::lock_guard guard(g_lock);
  Menu* menu = FindLocked(hMenu);
  MenuItem* item = menu ? FindItem(*menu, uIDItem, flags) : nullptr;
  if (item == nullptr) return 0;
  if (lpString == nullptr || cchMax <= 0) return static_cast<int>(item->text.size());
  const auto copied = std::min(item->text.size(), static_cast<std::size_t>(cchMax - 1));
  std::copy_n(item->text.data(), copied, lpString);
  lpString[copied] = u'\0';
  return static_cast<int>(copied);
}

extern "C" BOOL WINAPI DestroyMenu(HMENU hMenu) {
  std::lock_guard guard(g_lock);
  Menu* menu = FindLocked(hMenu);
  if (menu == nullptr || menu->owner != nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  g_menus.erase(hMenu);
  return TRUE;
}

namespace platform::user {

bool UserChooseSystemMenuItem(HWND window, UINT id) {
  const UINT state = GetMenuState(GetSystemMenu(window, FALSE), id, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))) return false;
  SendMessageW(window, WM_SYSCOMMAND, id, 0);
  return true;
}

}  // namespace platform::user
