// The "SysHeader32" class as a list view's header: its items are the
// parent list's columns (control_messages.h).
#include <algorithm>
#include <string>

#include "dialog_state.h"
#include "list_view_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace platform::user::internal {

namespace {

// A header has no state of its own: what it shows is its list's.
struct HeaderState {};

// The parent must be a list view; otherwise this is null and every message below fails or returns
// its empty value.
ListViewState* ListOf(HWND header) {
  HWND list = GetParent(header);
  return list && IsWindowOfClass(list, WC_LISTVIEWW) ? ControlState<ListViewState>(list) : nullptr;
}

// wparam is unsigned, so an index of -1 becomes huge and fails the bounds check.
Column* ItemOf(ListViewState* list, WPARAM index) {
  return list && index < list->columns.size() ? &list->columns[index] : nullptr;
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, HeaderState&) {
  // Looked up afresh for each message, so any change the list makes to its columns shows at once.
  ListViewState* list = ListOf(hwnd);
  switch (message) {
    case HDM_GETITEMCOUNT:
      // -1 when there is no list to count.
      return list ? static_cast<LRESULT>(list->columns.size()) : -1;
    case HDM_GETITEMW: {
      Column* column = ItemOf(list, wparam);
      auto* item = reinterpret_cast<HDITEMW*>(lparam);
      if (!column || !item) return FALSE;
      if (item->mask & HDI_WIDTH) item->cxy = column->width;
      if (item->mask & HDI_TEXT) CopyColumnText(column->text, item->pszText, item->cchTextMax);
      if (item->mask & HDI_FORMAT) item->fmt = column->header_format;
      if (item->mask & HDI_IMAGE) item->iImage = column->image;
      return TRUE;
    }
    case HDM_SETITEMW: {
      Column* column = ItemOf(list, wparam);
      const auto* item = reinterpret_cast<const HDITEMW*>(lparam);
      if (!column || !item) return FALSE;
      if (item->mask & HDI_WIDTH) column->width = item->cxy;
      // A null pszText stores empty text.
      if (item->mask & HDI_TEXT) column->text = item->pszText ? item->pszText : u"";
      if (item->mask & HDI_FORMAT) column->header_format = item->fmt;
      if (item->mask & HDI_IMAGE) column->image = item->iImage;
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      if (!list) return 0;
      HANDLE previous = list->header_images;
      // wparam is ignored; the list keeps the handle and the one it replaces is returned, or 0
      // when there is no list.
      list->header_images = reinterpret_cast<HANDLE>(lparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case HDM_GETIMAGELIST:
      return list ? reinterpret_cast<LRESULT>(list->header_images) : 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

// HeaderState is empty; every message works on the parent list's state.
LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<HeaderState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
