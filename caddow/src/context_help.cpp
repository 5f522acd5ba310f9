#include "context_help.h"

#include <string>
#include <string_view>

#include "driver_common/driver_config.h"
#include "driver_common/printer_handle.h"
#include "help_topic_map.h"
#include "module_state.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"
#include "platform/user/control_styles.h"
#include "platform/user/html_help.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_styles.h"

namespace caddow {
namespace {

constexpr std::u16string_view kPopupText = u"::/txt\\popup.txt";
constexpr COLORREF kViewerDefault = static_cast<COLORREF>(-1);
constexpr COLORREF kPopupBackground = 0xFFFFFF;

// The HTML Help session the pages share: one HH_INITIALIZE for the module,
// ended when a page that asked for it is destroyed.
struct HelpSession {
  bool initialized = false;
  DWORD cookie = 0;
};
HelpSession g_session;

bool HoldsPoint(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool CopyPath(std::u16string_view path, LPWSTR out_path) {
  if (path.empty() || path.size() >= MAX_PATH) return false;
  path.copy(out_path, path.size());
  out_path[path.size()] = u'\0';
  return true;
}

// The first name of a multi-string whose extension is ".chm".
std::u16string_view FirstHelpFile(LPCWSTR dependent_files) {
  if (dependent_files == nullptr) return {};
  for (LPCWSTR name = dependent_files; *name != u'\0'; name += platform::wcslen(name) + 1) {
    std::u16string_view file(name);
    std::size_t dot = file.rfind(u'.');
    if (dot != std::u16string_view::npos && _wcsicmp(name + dot, u".chm") == 0) return file;
  }
  return {};
}

// The help file of the queue whose names the module keeps.
bool KeptQueueHelpFile(std::u16string& help_file) {
  QueueNames names = KeptQueueNames();
  if (names.printer.empty()) return false;
  driver_common::ScopedPrinter printer(names.printer.c_str(), PRINTER_ACCESS_USE);
  WCHAR path[MAX_PATH] = {};
  if (!printer.is_open() || !GetHelpFilePath(printer.get(), path)) return false;
  help_file = path;
  return true;
}

// Where a text popup of `control` appears: the middle of its top edge, or
// the pointer when its rectangle cannot be had.
POINT PopupPoint(HWND control) {
  RECT rect{};
  if (GetWindowRect(control, &rect)) return POINT{(rect.left + rect.right) / 2, rect.top};
  POINT cursor{};
  GetCursorPos(&cursor);
  return cursor;
}

void ShowControlPopup(HWND control, const std::u16string& help_file, UINT map_command) {
  std::u16string target = help_file + std::u16string(kPopupText);
  std::u16string font = driver_common::GetHelpFont();
  if (font.empty()) {
    HtmlHelpW(control, target.c_str(), map_command, reinterpret_cast<DWORD_PTR>(HelpTopicMap.data()));
    return;
  }
  DWORD topic = HelpTopicOf(GetDlgCtrlID(control));
  if (topic == 0) return;
  HH_POPUP popup{};
  popup.cbStruct = sizeof(HH_POPUP);
  popup.hinst = nullptr;
  popup.idString = topic;
  popup.pszText = nullptr;
  popup.pt = PopupPoint(control);
  popup.clrForeground = kViewerDefault;
  popup.clrBackground = kPopupBackground;
  popup.rcMargins = RECT{-1, -1, -1, -1};
  popup.pszFont = font.c_str();
  HtmlHelpW(control, target.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

// The control of a right click on the page itself: the one under the pointer,
// or the page when none is.
HWND ControlUnderPointer(HWND page) {
  ControlAtPoint search{};
  GetCursorPos(&search.point);
  EnumChildWindows(page, &FindControlAtPoint, reinterpret_cast<LPARAM>(&search));
  HWND control = search.control_id != 0 ? GetDlgItem(page, search.control_id) : nullptr;
  return control != nullptr ? control : page;
}

}  // namespace

BOOL GetHelpFilePath(HANDLE printer, LPWSTR out_path) {
  if (out_path == nullptr) return FALSE;
  out_path[0] = u'\0';
  auto driver = platform::ReadSpoolerRecord<DRIVER_INFO_3W>([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer, nullptr, 3, buffer, size, needed);
  });
  if (!driver) return FALSE;
  std::u16string_view help_file = platform::WideView(driver->info().pHelpFile);
  if (help_file.empty()) help_file = FirstHelpFile(driver->info().pDependentFiles);
  return CopyPath(help_file, out_path) ? TRUE : FALSE;
}

void PageHelp(HWND page, WPARAM request, int kind, LPARAM argument) {
  std::u16string help_file;
  if (!KeptQueueHelpFile(help_file)) return;
  switch (kind) {
    case kHelpPageOpened:
      if (!g_session.initialized) {
        HtmlHelpW(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&g_session.cookie));
        g_session.initialized = true;
      }
      break;
    case kHelpButton:
      HtmlHelpW(page, help_file.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(request));
      break;
    case kHelpPageDestroyed:
      if (g_session.initialized) {
        HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
        HtmlHelpW(nullptr, nullptr, HH_UNINITIALIZE, g_session.cookie);
        g_session = HelpSession{};
      }
      break;
    case kHelpContextMenu: {
      HWND clicked = reinterpret_cast<HWND>(request);
      ShowControlPopup(clicked == page ? ControlUnderPointer(page) : clicked, help_file, HH_TP_HELP_CONTEXTMENU);
      break;
    }
    case kHelpWmHelp: {
      const auto* info = reinterpret_cast<const HELPINFO*>(argument);
      if (info == nullptr) return;
      ShowControlPopup(static_cast<HWND>(info->hItemHandle), help_file, HH_TP_HELP_WM_HELP);
      break;
    }
    default:
      break;
  }
}

BOOL CALLBACK FindControlAtPoint(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<ControlAtPoint*>(param);
  RECT rect{};
  if (!GetWindowRect(child, &rect) || !HoldsPoint(rect, search->point)) return TRUE;
  search->control_id = GetDlgCtrlID(child);
  WCHAR class_name[16] = {};
  GetClassNameW(child, class_name, 16);
  const bool button = _wcsicmp(class_name, u"Button") == 0;
  const bool push_button = (static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & 0x7) == 0;
  return button && !push_button ? TRUE : FALSE;
}

void RemoveContextHelpButton(HWND window) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style & ~DS_CONTEXTHELP));
  DWORD ex_style = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  SetWindowLongW(window, GWL_EXSTYLE, static_cast<LONG>(ex_style & ~WS_EX_CONTEXTHELP));
}

namespace testing {
void ResetContextHelpForTesting() { g_session = HelpSession{}; }
}  // namespace testing

}  // namespace caddow
