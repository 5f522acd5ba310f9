// A program whose person is a script (user_script_player.h): a modal order
// dialog with a text field, a list box, a drop-down list and a button that
// opens a second modal dialog once the field holds text. At its end it
// prints what the dialogs held and how often the lists told of a new choice.
#include <cstdio>
#include <string>

#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/display_view.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"

namespace {

constexpr WORD kOrder = 300, kMore = 310;
constexpr int kName = 301, kColours = 302, kSizes = 303, kMoreButton = 304, kNote = 311;

struct Seen {
  std::u16string name, colour, size, note;
  int colour_changes = 0, size_changes = 0;
};
Seen g_seen;

std::u16string TextOf(HWND window) {
  char16_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::u16string LineOf(HWND list, UINT get_selection, UINT get_text) {
  const LRESULT line = SendMessageW(list, get_selection, 0, 0);
  char16_t text[256] = {};
  if (line >= 0) SendMessageW(list, get_text, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
  return text;
}

INT_PTR CALLBACK MoreProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(static_cast<DWORD>(wparam)) == IDOK) {
    g_seen.note = TextOf(GetDlgItem(dialog, kNote));
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK OrderProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* colour : {u"Red", u"Green", u"Blue"}) {
      SendDlgItemMessageW(dialog, kColours, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
    }
    for (const char16_t* size : {u"Small", u"Medium", u"Large"}) {
      SendDlgItemMessageW(dialog, kSizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
    }
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const WORD id = LOWORD(static_cast<DWORD>(wparam)), code = HIWORD(static_cast<DWORD>(wparam));
  if (id == kName && code == EN_CHANGE) {
    EnableWindow(GetDlgItem(dialog, kMoreButton), GetWindowTextLengthW(GetDlgItem(dialog, kName)) > 0);
  } else if (id == kColours && code == LBN_SELCHANGE) {
    ++g_seen.colour_changes;
  } else if (id == kSizes && code == CBN_SELCHANGE) {
    ++g_seen.size_changes;
  } else if (id == kMoreButton && code == BN_CLICKED) {
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMore), dialog, MoreProc, 0);
  } else if (id == IDOK || id == IDCANCEL) {
    g_seen.name = TextOf(GetDlgItem(dialog, kName));
    g_seen.colour = LineOf(GetDlgItem(dialog, kColours), LB_GETCURSEL, LB_GETTEXT);
    g_seen.size = LineOf(GetDlgItem(dialog, kSizes), CB_GETCURSEL, CB_GETLBTEXT);
    EndDialog(dialog, id);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main() {
  platform::user::UseDisplayWhenShown();
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kOrder), nullptr, OrderProc, 0);
  using platform::Utf16ToUtf8;
  std::printf("result=%d name=%s colour=%s size=%s note=%s colour_changes=%d size_changes=%d\n",
              static_cast<int>(result), Utf16ToUtf8(g_seen.name).c_str(), Utf16ToUtf8(g_seen.colour).c_str(),
              Utf16ToUtf8(g_seen.size).c_str(), Utf16ToUtf8(g_seen.note).c_str(), g_seen.colour_changes,
              g_seen.size_changes);
  return 0;
}
