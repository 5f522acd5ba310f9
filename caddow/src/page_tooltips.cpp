// The tooltips of the pages and dialogs: one tooltip window per table entry,
// each holding its control twice, once for each enabled state.
#include <string>

#include "platform/base/unicode.h"
#include "platform/shell/os_version.h"
#include "platform/user/control_styles.h"
#include "platform/user/message_queue.h"
#include "platform/user/tooltips.h"
#include "platform/user/window_class.h"
#include "platform/user/window.h"
#include "platform/user/window_geometry.h"
#include "sheet_pages.h"
#include "ui_text.h"

namespace caddow {
namespace {

constexpr std::size_t kTooltipTextChars = 1023;
// A group box's tool covers only its caption row.
constexpr LONG kGroupBoxToolHeight = 8;
constexpr DWORD kOwnerDrawnButton = 0x0B;

bool IsWindows2000() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  return GetVersionExW(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0;
}

bool IsButtonOfStyle(HWND control, DWORD style) {
  WCHAR name[16] = {};
  GetClassNameW(control, name, 16);
  return platform::WideView(name) == u"Button" &&
         (static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & 0x0F) == style;
}

// One add of the control as its current enabled state wants it.
void AddTool(HWND page, HWND tip, HWND control, std::u16string& text) {
  TOOLINFOW info{};
  info.cbSize = IsWindows2000() ? TTTOOLINFOW_V2_SIZE : sizeof(TOOLINFOW);
  info.uFlags = TTF_SUBCLASS;
  info.lpszText = text.data();
  const bool group_box = IsButtonOfStyle(control, BS_GROUPBOX);
  const bool owner_drawn = IsButtonOfStyle(control, kOwnerDrawnButton);
  if (IsWindowEnabled(control) && !group_box && !owner_drawn) {
    // The control's own window, over its client area.
    info.hwnd = control;
    info.uId = reinterpret_cast<UINT_PTR>(control);
    GetClientRect(control, &info.rect);
  } else {
    // A disabled window gets no mouse messages: the tool is the page's, over
    // the control's place.
    RECT rect{};
    GetWindowRect(control, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(page, &corners[0]);
    ScreenToClient(page, &corners[1]);
    info.hwnd = page;
    info.uId = reinterpret_cast<UINT_PTR>(control);
    info.rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (group_box) info.rect.bottom = info.rect.top + kGroupBoxToolHeight;
  }
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

HWND AddTooltip(HWND page, HMODULE module, const UINT (&entry)[2]) {
  HWND control = GetDlgItem(page, static_cast<int>(entry[0]));
  if (control == nullptr) return nullptr;
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_BALLOON, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control, nullptr, module, nullptr);
  if (tip == nullptr) return nullptr;
  std::u16string text(platform::WideView(GetUIText(entry[1])));
  if (text.size() > kTooltipTextChars) text.resize(kTooltipTextChars);
  AddTool(page, tip, control, text);
  // The second add in the other enabled state, so that the tip shows in both.
  const bool enabled = IsWindowEnabled(control) != FALSE;
  EnableWindow(control, !enabled);
  AddTool(page, tip, control, text);
  EnableWindow(control, enabled);
  return tip;
}

void AddTooltips(HWND page, SheetContext* context, HMODULE module, const UINT (*table)[2], std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    HWND tip = AddTooltip(page, module, table[i]);
    if (tip != nullptr && context != nullptr) context->tooltips[page].push_back(tip);
  }
}

void DestroyTooltips(HWND page, SheetContext* context) {
  if (context == nullptr) return;
  auto found = context->tooltips.find(page);
  if (found == context->tooltips.end()) return;
  for (HWND tip : found->second) {
    if (IsWindow(tip)) DestroyWindow(tip);
  }
  context->tooltips.erase(found);
}

}  // namespace caddow
