// The "SysTabControl32" class: tabs with one selected (control_messages.h).
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_geometry.h"

namespace platform::user::internal {

namespace {

struct Tab {
  std::u16string text;
  LPARAM param = 0;
};

struct TabState {
  std::vector<Tab> tabs;
  long selection = -1;
  LPARAM padding = MAKELPARAM(6, 3);  // the space around a caption (TCM_SETPADDING)
};

// The tab's width for a click's x: each tab is as wide as the control
// divided among the tabs (the headless view draws them so).
long TabAt(HWND hwnd, const TabState& state, int x) {
  if (state.tabs.empty()) return -1;
  RECT client{};
  GetClientRect(hwnd, &client);
  const long width = std::max<long>(1, (client.right - client.left) / static_cast<long>(state.tabs.size()));
  const long index = x / width;
  return index < static_cast<long>(state.tabs.size()) ? index : -1;
}

LRESULT Notify(HWND hwnd, UINT code) {
  NMHDR header{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  HWND parent = GetParent(hwnd);
  return parent ? SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

void Fill(Tab& tab, const TCITEMW& item) {
  if (item.mask & TCIF_TEXT) tab.text = item.pszText ? item.pszText : u"";
  if (item.mask & TCIF_PARAM) tab.param = item.lParam;
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, TabState& state) {
  switch (message) {
    case TCM_INSERTITEMW: {
      if (!lparam) return -1;
      const std::size_t at = std::min<std::size_t>(wparam, state.tabs.size());
      Tab tab;
      Fill(tab, *reinterpret_cast<const TCITEMW*>(lparam));
      state.tabs.insert(state.tabs.begin() + static_cast<long>(at), tab);
      if (state.selection < 0) state.selection = 0;
      else if (state.selection >= static_cast<long>(at)) ++state.selection;
      return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW:
      if (wparam >= state.tabs.size() || !lparam) return FALSE;
      Fill(state.tabs[wparam], *reinterpret_cast<const TCITEMW*>(lparam));
      return TRUE;
    case TCM_GETITEMW: {
      if (wparam >= state.tabs.size() || !lparam) return FALSE;
      auto* item = reinterpret_cast<TCITEMW*>(lparam);
      const Tab& tab = state.tabs[wparam];
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::size_t copied = std::min<std::size_t>(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        std::copy_n(tab.text.begin(), copied, item->pszText);
        item->pszText[copied] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = tab.param;
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (wparam >= state.tabs.size()) return FALSE;
      state.tabs.erase(state.tabs.begin() + static_cast<long>(wparam));
      if (state.selection == static_cast<long>(wparam)) state.selection = -1;
      else if (state.selection > static_cast<long>(wparam)) --state.selection;
      return TRUE;
    case TCM_DELETEALLITEMS:
      state.tabs.clear();
      state.selection = -1;
      return TRUE;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(state.tabs.size());
    case TCM_SETPADDING:
      state.padding = lparam;
      return 0;
    case TCM_GETCURSEL:
      return state.selection;
    case TCM_SETCURSEL: {
      const long previous = state.selection;
      if (wparam >= state.tabs.size()) return -1;
      state.selection = static_cast<long>(wparam);
      return previous;
    }
    case WM_LBUTTONDOWN: {
      const long clicked = TabAt(hwnd, state, GET_X_LPARAM(lparam));
      if (clicked < 0 || clicked == state.selection) return 0;
      if (Notify(hwnd, TCN_SELCHANGING)) return 0;
      // The notification may have destroyed the control.
      TabState* after = ControlState<TabState>(hwnd);
      if (!after || clicked >= static_cast<long>(after->tabs.size())) return 0;
      after->selection = clicked;
      Notify(hwnd, TCN_SELCHANGE);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<TabState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
