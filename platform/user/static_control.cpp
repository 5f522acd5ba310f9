// The "Static" class: text, an icon or a picture (control_messages.h).
#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/drawing.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_geometry.h"
#include "platform/user/images.h"
#include "platform/user/window.h"

namespace platform::user::internal {

namespace {

// An owner-drawn static paints by asking its parent to draw it.
void PaintOwnerDrawn(HWND hwnd) {
  PAINTSTRUCT paint{};
  HDC hdc = BeginPaint(hwnd, &paint);
  if (!hdc) return;
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = hwnd;
  item.hDC = hdc;
  GetClientRect(hwnd, &item.rcItem);
  if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  EndPaint(hwnd, &paint);
}

struct StaticState {
  HANDLE icon = nullptr;
  HANDLE bitmap = nullptr;
};

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, StaticState& state) {
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      DWORD type = static_cast<DWORD>(create->style) & SS_TYPEMASK;
      // An icon static names its icon by the text of its template.
      if (type == SS_ICON && create->lpszName) {
        state.icon = LoadIconW(create->hInstance, create->lpszName);
        return TRUE;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON: {
      HANDLE previous = state.icon;
      state.icon = reinterpret_cast<HANDLE>(wparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state.icon);
    case STM_SETIMAGE: {
      HANDLE& slot = wparam == IMAGE_ICON ? state.icon : state.bitmap;
      HANDLE previous = slot;
      slot = reinterpret_cast<HANDLE>(lparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(wparam == IMAGE_ICON ? state.icon : state.bitmap);
    case WM_PAINT:
      if ((static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & SS_TYPEMASK) == SS_OWNERDRAW) {
        PaintOwnerDrawn(hwnd);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<StaticState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
