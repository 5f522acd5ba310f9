// The "Edit" class: a single-line text field with its limit, filters and
// notifications (control_messages.h).
#include <algorithm>
#include <string>

#include "dialog_state.h"
#include "platform/base/memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

// The limit a new field starts with, counted in UTF-16 units; EM_LIMITTEXT replaces it.
constexpr std::size_t kDefaultLimit = 30000;
// The ceiling EM_LIMITTEXT clamps to, and also what a limit of 0 asks for.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

// The text itself is the window's text, not kept here. selection_start is the anchor and
// selection_end the caret; either may be the larger, so readers order them with min and max. A
// nonzero password_char blocks copy and cut.
struct EditState {
  std::size_t limit = kDefaultLimit;
  std::size_t selection_start = 0;
  std::size_t selection_end = 0;
  WCHAR password_char = 0;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// Sizes the buffer one past the length for the terminator, then trims to the count GetWindowTextW
// reports, so a shorter copy leaves no trailing zeros.
std::u16string TextOf(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

// Stores the text without the WM_SETTEXT notifications (they are for
// programs; the caller notifies as typing does).
void StoreText(HWND hwnd, const std::u16string& text) {
  // Goes to DefWindowProcW directly so this control's own WM_SETTEXT case, which moves the caret
  // to 0 and notifies, is skipped; ReplaceSelection places the caret itself.
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// EN_UPDATE always goes before EN_CHANGE.
void NotifyChange(HWND hwnd) {
  NotifyParent(hwnd, EN_UPDATE);
  NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert`, held to the limit; true when the
// text changed. A character the limit refuses sends EN_MAXTEXT.
bool ReplaceSelection(HWND hwnd, EditState& state, std::u16string insert) {
  std::u16string text = TextOf(hwnd);
  // The selection is ordered and clamped to the current text. Example: limit 10, text "abcdefgh",
  // selection 2..5, inserting "0123456": kept is 5, room 5, so only "01234" goes in, giving
  // "ab01234fgh" with the caret at 7, then EN_MAXTEXT after EN_CHANGE.
  std::size_t start = std::min(std::min(state.selection_start, state.selection_end), text.size());
  std::size_t end = std::min(std::max(state.selection_start, state.selection_end), text.size());
  std::size_t kept = text.size() - (end - start);
  // Room is 0 when a lowered limit is at or under the kept text, so nothing is inserted, though
  // the selection is still deleted.
  std::size_t room = state.limit > kept ? state.limit - kept : 0;
  bool refused = insert.size() > room;
  if (refused) insert.resize(room);
  // A deletion with an empty insert still counts as a change; an empty insert over an empty
  // selection changes and notifies nothing.
  bool changed = !insert.empty() || end > start;
  text.replace(start, end - start, insert);
  state.selection_start = state.selection_end = start + insert.size();
  if (changed) {
    StoreText(hwnd, text);
    NotifyChange(hwnd);
  }
  if (refused) NotifyParent(hwnd, EN_MAXTEXT);
  return changed;
}

// A typed character after the style's filters; 0 when it is refused.
WCHAR Filtered(DWORD style, WCHAR typed) {
  // The first matching filter decides. Only ASCII digits pass ES_NUMBER, and the case filters
  // shift ASCII letters by 32, e.g. 'a' (0x61) becomes 'A' (0x41).
  if (style & ES_NUMBER && (typed < u'0' || typed > u'9')) return 0;
  if (style & ES_UPPERCASE && typed >= u'a' && typed <= u'z') return static_cast<WCHAR>(typed - 32);
  if (style & ES_LOWERCASE && typed >= u'A' && typed <= u'Z') return static_cast<WCHAR>(typed + 32);
  return typed;
}

// The selected text, and the range it spans.
std::u16string Selected(HWND hwnd, const EditState& state) {
  std::u16string text = TextOf(hwnd);
  std::size_t start = std::min(std::min(state.selection_start, state.selection_end), text.size());
  std::size_t end = std::min(std::max(state.selection_start, state.selection_end), text.size());
  return text.substr(start, end - start);
}

// WM_COPY: the selection onto the clipboard as CF_UNICODETEXT; a password
// is never copied.
void Copy(HWND hwnd, const EditState& state) {
  // A password field returns before the clipboard is touched.
  if (state.password_char) return;
  std::u16string selected = Selected(hwnd, state);
  if (selected.empty()) return;
  // The block holds the units plus a terminator; every failing path frees it here, and after
  // SetClipboardData it is not freed here.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (selected.size() + 1) * sizeof(char16_t));
  auto* units = block ? static_cast<char16_t*>(GlobalLock(block)) : nullptr;
  if (!units) {
    if (block) GlobalFree(block);
    return;
  }
  std::copy(selected.begin(), selected.end(), units);
  units[selected.size()] = 0;
  GlobalUnlock(block);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return;
  }
  // Emptying first makes the selection the clipboard's only content.
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

// WM_PASTE: the clipboard's text up to its terminator (and never past its
// block) replaces the selection, held to the limit.
void Paste(HWND hwnd, EditState& state) {
  if (StyleOf(hwnd) & ES_READONLY) return;
  if (!OpenClipboard(hwnd)) return;
  std::u16string pasted;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    // The unit count bounds the terminator scan, so a block without a terminator is read only to
    // its end.
    const std::size_t units = GlobalSize(block) / sizeof(char16_t);
    if (const auto* text = static_cast<const char16_t*>(GlobalLock(block))) {
      std::size_t length = 0;
      while (length < units && text[length] != 0) ++length;
      pasted.assign(text, length);
      GlobalUnlock(block);
    }
  }
  // The clipboard is closed before the text changes, so the parent's EN_UPDATE and EN_CHANGE
  // handlers run with it closed.
  CloseClipboard();
  if (!pasted.empty()) ReplaceSelection(hwnd, state, pasted);
}

void Type(HWND hwnd, EditState& state, WCHAR typed) {
  DWORD style = StyleOf(hwnd);
  if (style & ES_READONLY) return;
  // With no selection, Backspace first widens the selection one unit left; at position 0 the range
  // stays empty and nothing changes or notifies.
  if (typed == u'\b') {
    if (state.selection_start == state.selection_end && state.selection_start > 0) --state.selection_start;
    ReplaceSelection(hwnd, state, u"");
    return;
  }
  // Ctrl+V and Ctrl+X are the clipboard's (Ctrl+C too, also in a read-only
  // field: WM_CHAR); the other control
  // characters are the dialog's (Tab, Enter, Esc), never text.
  if (typed == 0x16) return Paste(hwnd, state);
  // Ctrl+X copies, then deletes the selection; a password field neither copies nor loses its text.
  if (typed == 0x18) {
    Copy(hwnd, state);
    if (!state.password_char) ReplaceSelection(hwnd, state, u"");
    return;
  }
  // Any other character below 0x20 is dropped.
  if (typed < 0x20) return;
  WCHAR kept = Filtered(style, typed);
  // A character a filter refuses is dropped with no notification, unlike one the limit refuses.
  if (kept) ReplaceSelection(hwnd, state, std::u16string(1, kept));
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, EditState& state) {
  switch (message) {
    case WM_NCCREATE:
      // ES_PASSWORD sets '*' at creation; EM_SETPASSWORDCHAR may change or clear it later.
      if (reinterpret_cast<CREATESTRUCTW*>(lparam)->style & ES_PASSWORD) state.password_char = u'*';
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
      // Text a program sets is stored whole, past the limit too; the caret goes to 0 and the
      // parent is notified.
      LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      state.selection_start = state.selection_end = 0;
      NotifyChange(hwnd);
      return result;
    }
    case WM_CHAR:
      // Ctrl+C is caught here, before Type, so it copies even in a read-only field, where Type
      // returns early.
      if (wparam == 0x03) {
        Copy(hwnd, state);
      } else {
        Type(hwnd, state, static_cast<WCHAR>(wparam));
      }
      return 0;
    case WM_COPY:
      Copy(hwnd, state);
      return 0;
    case WM_CUT:
      // Cut does nothing at all in a read-only or password field.
      if (StyleOf(hwnd) & ES_READONLY || state.password_char) return 0;
      Copy(hwnd, state);
      ReplaceSelection(hwnd, state, u"");
      return 0;
    case WM_PASTE:
      Paste(hwnd, state);
      return 0;
    case WM_KEYDOWN: {
      std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(hwnd));
      // The arrow keys move the caret and collapse the selection onto it, so no key extends a
      // selection. Example: text "abc", caret 3, VK_LEFT gives a selection of 2..2.
      std::size_t& caret = state.selection_end;
      if (wparam == VK_DELETE && !(StyleOf(hwnd) & ES_READONLY)) {
        // With no selection, Delete widens it one unit right; at the end of the text nothing is
        // deleted.
        if (state.selection_start == caret && caret < length) ++caret;
        ReplaceSelection(hwnd, state, u"");
      } else if (wparam == VK_LEFT || wparam == VK_RIGHT || wparam == VK_HOME || wparam == VK_END) {
        if (wparam == VK_LEFT && caret > 0) --caret;
        if (wparam == VK_RIGHT && caret < length) ++caret;
        if (wparam == VK_HOME) caret = 0;
        if (wparam == VK_END) caret = length;
        state.selection_start = caret;
      }
      return 0;
    }
    case EM_LIMITTEXT:
      // Example: 0 gives 0x7FFFFFFE, 50 gives 50. A limit lowered below the current length leaves
      // the text as it is; only later inserts are refused.
      state.limit = wparam == 0 ? kLargestLimit : std::min<std::size_t>(wparam, kLargestLimit);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state.limit);
    case EM_SETSEL: {
      std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(hwnd));
      // A negative value means the end of the text, anything else is capped at the length; with 5
      // units, EM_SETSEL(2, -1) selects 2..5.
      auto clamp = [length](LPARAM value) {
        return value < 0 ? length : std::min(static_cast<std::size_t>(value), length);
      };
      // wparam is read as signed so that -1 can be recognised.
      auto start = static_cast<LPARAM>(static_cast<INT_PTR>(wparam));
      // A start of -1 removes the selection.
      if (start == -1) {
        // The caret stays where it is and the anchor joins it.
        state.selection_start = state.selection_end;
        return 0;
      }
      state.selection_start = clamp(start);
      state.selection_end = clamp(lparam);
      return 0;
    }
    case EM_GETSEL: {
      auto start = static_cast<DWORD>(std::min(state.selection_start, state.selection_end));
      auto end = static_cast<DWORD>(std::max(state.selection_start, state.selection_end));
      // Full positions go to the out-pointers; the return value packs each into 16 bits, capped at
      // 0xFFFF, so an end of 70000 reads as 0xFFFF.
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = start;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = end;
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                                           static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
    }
    case EM_REPLACESEL:
      // A null lparam deletes the selection; unlike WM_SETTEXT, the limit applies here.
      ReplaceSelection(hwnd, state, lparam ? std::u16string(reinterpret_cast<LPCWSTR>(lparam)) : std::u16string());
      return 0;
    case EM_SETPASSWORDCHAR:
      // Setting 0 ends password mode, so copy and cut work again.
      state.password_char = static_cast<WCHAR>(wparam);
      return 0;
    case EM_GETPASSWORDCHAR:
      return state.password_char;
    case EM_SETREADONLY: {
      DWORD style = StyleOf(hwnd);
      // Only ES_READONLY changes; the other style bits are kept.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wparam ? style | ES_READONLY : style & ~ES_READONLY));
      return TRUE;
    }
    case WM_SETFOCUS:
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      // A click gives focus but leaves the caret and selection where they are.
      SetFocus(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<EditState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
