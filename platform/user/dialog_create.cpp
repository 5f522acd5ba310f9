// Making a dialog from its template: the dialog window in pixels of its
// font, its controls in tab order, WM_INITDIALOG and the first focus.
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "dialog_state.h"
#include "display_view_start.h"
#include "platform/base/last_error.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/kernel/module.h"
#include "platform/user/resource.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_view.h"
#include "window_view_calls.h"

namespace platform::user::internal {

namespace {

std::mutex g_states_lock;
std::map<HWND, std::unique_ptr<DialogState>> g_states;

LONG Scale(LONG value, LONG units, LONG per) { return value * units / per; }

// The template's bytes for a resource name; sets the resource lookup's
// error and answers nullopt when there are none.
std::optional<DialogTemplate> LoadTemplate(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (!found) return std::nullopt;
  DWORD size = SizeofResource(instance, found);
  HGLOBAL loaded = LoadResource(instance, found);
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes) return std::nullopt;
  std::optional<DialogTemplate> read = ReadDialogTemplate(std::span<const BYTE>(bytes, size));
  if (!read) SetLastError(ERROR_INVALID_PARAMETER);
  return read;
}

// The dialog window's rectangle on the screen: the template's client area
// in pixels, grown by the frame, placed from the owner (or the screen).
RECT PlaceDialog(const DialogTemplate& dialog, SIZE units, HWND owner, DWORD style, DWORD ex_style) {
  RECT rect{0, 0, Scale(dialog.cx, units.cx, 4), Scale(dialog.cy, units.cy, 8)};
  AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  POINT origin{0, 0};
  if (owner && !(dialog.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
  LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  LONG x = origin.x + Scale(dialog.x, units.cx, 4), y = origin.y + Scale(dialog.y, units.cy, 8);
  if (dialog.style & DS_CENTER) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    x = work.left + (work.right - work.left - width) / 2;
    y = work.top + (work.bottom - work.top - height) / 2;
  }
  return RECT{x, y, x + width, y + height};
}

}  // namespace

DialogState* DialogStateOf(HWND dialog) {
  std::lock_guard guard(g_states_lock);
  auto found = g_states.find(dialog);
  return found == g_states.end() ? nullptr : found->second.get();
}

DialogState* CreateDialogState(HWND dialog) {
  std::lock_guard guard(g_states_lock);
  auto& state = g_states[dialog];
  state = std::make_unique<DialogState>();
  return state.get();
}

void DeleteDialogState(HWND dialog) {
  std::lock_guard guard(g_states_lock);
  g_states.erase(dialog);
}

SIZE DialogBaseUnitsOfFont(WORD point_size) {
  // The cell height is the em height at 96 dpi plus the font's leading of
  // two pixels; the average width is 6/13 of it.
  LONG height = (static_cast<LONG>(point_size) * 96 + 71) / 72 + 2;
  return SIZE{(height * 6 + 6) / 13, height};
}

HWND MakeDialog(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::optional<DialogTemplate> dialog = LoadTemplate(instance, name);
  if (!dialog) return nullptr;
  EnsureSystemClasses();

  // 1. The window, hidden until everything in it exists.
  SIZE units = dialog->has_font ? DialogBaseUnitsOfFont(dialog->point_size) : SIZE{8, 16};
  // A display measures the font it really draws the dialog in, the first
  // dialog of a program included.
  if (dialog->has_font) {
    StartDisplayViewForDialog(dialog->style);
    if (std::optional<SIZE> shown = ViewDialogBaseUnits(dialog->typeface, dialog->point_size)) units = *shown;
  }
  DWORD style = dialog->style & ~WS_VISIBLE;
  DWORD ex_style = dialog->ex_style | ((dialog->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  RECT place = PlaceDialog(*dialog, units, owner, style, ex_style);
  LPCWSTR class_name = dialog->window_class.text.empty() ? WC_DIALOGW : dialog->window_class.text.c_str();
  HWND window = CreateWindowExW(ex_style, class_name, dialog->title.c_str(), style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, owner, nullptr, instance, nullptr);
  if (!window) return nullptr;
  DialogState* state = DialogStateOf(window);
  if (!state) state = CreateDialogState(window);
  state->template_id = IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  state->base_units = units;
  state->modal = modal;

  // 2. The procedure, after the messages of creation.
  SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

  // 3. The controls, in tab order.
  for (const DialogItemTemplate& item : dialog->items) {
    // Each edge is mapped on its own, as MapDialogRect maps a rectangle.
    RECT edges{Scale(item.x, units.cx, 4), Scale(item.y, units.cy, 8), Scale(item.x + item.cx, units.cx, 4),
               Scale(item.y + item.cy, units.cy, 8)};
    LPCWSTR text = item.text.ordinal ? MAKEINTRESOURCEW(item.text.ordinal) : item.text.text.c_str();
    HWND control = CreateWindowExW(
        item.ex_style | WS_EX_NOPARENTNOTIFY, item.class_name.c_str(), text, item.style | WS_CHILD,
        edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top, window, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
        item.creation_data.empty() ? nullptr : const_cast<BYTE*>(item.creation_data.data()));
    if (!control && !(dialog->style & DS_NOFAILCREATE)) {
      DWORD error = GetLastError();
      DestroyWindow(window);
      SetLastError(error);
      return nullptr;
    }
  }

  // 4. WM_INITDIALOG; TRUE gives the first tab stop the focus.
  HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  LRESULT focus = SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(window)) return nullptr;
  state = DialogStateOf(window);
  if (focus && first && state) {
    state->last_focus = first;
    if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(first, EM_SETSEL, 0, -1);
    if (GetActiveWindow() == window) SetFocus(first);
  }

  // 5. Shown when the template says so (a modal dialog by its loop).
  if ((dialog->style & WS_VISIBLE) && !modal && !(state && state->ended)) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

}  // namespace platform::user::internal

using namespace platform::user::internal;

extern "C" HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return MakeDialog(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, false);
}

extern "C" BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  DialogState* state = DialogStateOf(hDlg);
  if (!state || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  lpRect->left = Scale(lpRect->left, state->base_units.cx, 4);
  lpRect->right = Scale(lpRect->right, state->base_units.cx, 4);
  lpRect->top = Scale(lpRect->top, state->base_units.cy, 8);
  lpRect->bottom = Scale(lpRect->bottom, state->base_units.cy, 8);
  return TRUE;
}

extern "C" LONG WINAPI GetDialogBaseUnits() { return MAKELONG(8, 16); }

namespace platform::user {

WORD DialogTemplateId(HWND dialog) {
  DialogState* state = DialogStateOf(dialog);
  return state ? state->template_id : 0;
}

}  // namespace platform::user
