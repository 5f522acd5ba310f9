// The system's window classes: the dialog class and the standard controls,
// registered as global classes so every module finds them by name.
#include <mutex>
#include <string>

#include "dialog_state.h"
#include "list_view_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/message_queue.h"
#include "platform/user/tooltips.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace platform::user::internal {

namespace {

struct SystemClass {
  const char16_t* name;
  WNDPROC proc;
  int window_extra;
};

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefDlgProcW(hwnd, message, wparam, lparam);
}

const SystemClass kSystemClasses[] = {
    {WC_DIALOGW, DialogClassProc, DLGWINDOWEXTRA},    {WC_BUTTONW, ButtonProc, kControlExtraBytes},
    {WC_STATICW, StaticProc, kControlExtraBytes},     {WC_EDITW, EditProc, kControlExtraBytes},
    {WC_LISTBOXW, ListBoxProc, kControlExtraBytes},   {PROGRESS_CLASSW, ProgressBarProc, kControlExtraBytes},
    {WC_COMBOBOXW, ComboBoxProc, kControlExtraBytes},  {WC_TABCONTROLW, TabControlProc, kControlExtraBytes},
    {WC_LISTVIEWW, ListViewProc, kControlExtraBytes},  {TOOLTIPS_CLASSW, TooltipProc, kControlExtraBytes},
    {WC_HEADERW, HeaderProc, kControlExtraBytes},
};

}  // namespace

void EnsureSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const SystemClass& system_class : kSystemClasses) {
      WNDCLASSEXW record{};
      record.cbSize = sizeof(record);
      record.style = CS_DBLCLKS | CS_GLOBALCLASS;
      record.lpfnWndProc = system_class.proc;
      record.cbWndExtra = system_class.window_extra;
      record.lpszClassName = system_class.name;
      RegisterClassExW(&record);
    }
  });
}

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

bool IsWindowOfClass(HWND window, const char16_t* class_name) {
  WCHAR name[64];
  int length = GetClassNameW(window, name, 64);
  std::u16string_view wanted(class_name);
  if (length != static_cast<int>(wanted.size())) return false;
  for (int i = 0; i < length; ++i) {
    char16_t a = name[i], b = wanted[static_cast<std::size_t>(i)];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace platform::user::internal
