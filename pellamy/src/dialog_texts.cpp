// The texts every login dialog takes when it starts, and the port numbers
// of the Communication Settings rules.
#include <climits>

#include "auth_dialogs.h"
#include "language_file.h"

namespace pellamy {

void SetDialogTexts(CWnd& dialog, const DialogText* texts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::u16string text = LookupText(texts[i].text);
    if (texts[i].control == 0) {
      dialog.SetWindowText(text.c_str());
    } else {
      dialog.SetDlgItemText(texts[i].control, text.c_str());
    }
  }
}

DWORD PortNumberOf(const CString& text) {
  int at = 0;
  const int length = text.GetLength();
  while (at < length && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < length && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  long long number = 0;
  for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    // Beyond the 32-bit range the number stays at its end.
    if (number <= static_cast<long long>(INT_MAX) + 1) number = number * 10 + (text[at] - u'0');
  }
  if (negative) number = -number;
  if (number > INT_MAX) number = INT_MAX;
  if (number < INT_MIN) number = INT_MIN;
  return static_cast<DWORD>(static_cast<int>(number));
}

}  // namespace pellamy
