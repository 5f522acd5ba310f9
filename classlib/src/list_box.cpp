// CListBox's members that need more than one message.
#include "classlib/controls.h"

void CListBox::GetText(int nIndex, CString& rString) const {
  int length = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)));
  if (length < 0) {
    rString.Empty();
    return;
  }
  LPWSTR buffer = rString.GetBuffer(length + 1);
  int copied = static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buffer)));
  rString.ReleaseBuffer(copied < 0 ? 0 : copied);
}
