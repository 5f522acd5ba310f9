// The calls on a dialog's controls by id.
#include <climits>
#include <string>

#include "platform/base/last_error.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

// Clears the caller's buffer first, so a missing control still leaves an empty string and answers
// 0.
extern "C" UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  if (lpString && cchMax > 0) lpString[0] = 0;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

// Answers 0 when the dialog has no control with this id, which cannot be told apart from a control
// that answers 0.
extern "C" LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

// TRUE as soon as the control exists; the button's own answer to BM_SETCHECK is not looked at.
extern "C" BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Walks every child, so buttons whose ids fall in the range but lie apart in the z-order are
  // also set; an nIDCheckButton outside the range unchecks them all.
  for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(child);
    if (id < nIDFirstButton || id > nIDLastButton) continue;
    SendMessageW(child, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

extern "C" BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  std::u16string text;
  // For a signed value the bits are read as an int: 0xFFFFFFFF gives "-1", unsigned gives
  // "4294967295".
  long long value = bSigned ? static_cast<long long>(static_cast<int>(uValue)) : static_cast<long long>(uValue);
  for (char c : std::to_string(value)) text.push_back(static_cast<char16_t>(c));
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

extern "C" UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated) *lpTranslated = FALSE;
  WCHAR text[64];
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  // At most 63 characters are read; longer text is cut, and the digits read are only those.
  int length = GetWindowTextW(item, text, 64);
  int at = 0;
  while (at < length && text[at] == u' ') ++at;
  bool negative = false;
  // A sign is taken only for a signed read; a trailing space is not a digit and fails the read.
  if (bSigned && at < length && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  if (at == length) return 0;
  unsigned long long value = 0;
  for (; at < length; ++at) {
    if (text[at] < u'0' || text[at] > u'9') return 0;
    value = value * 10 + static_cast<unsigned long long>(text[at] - u'0');
    // Stops at the first value past 32 bits, so the accumulator never overflows.
    if (value > 0xFFFFFFFFull) return 0;
  }
  // Signed limits: "-2147483648" passes, "2147483648" fails.
  if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  // Negation in 64 bits, then truncation, gives the two's complement: "-5" answers 0xFFFFFFFB.
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}
