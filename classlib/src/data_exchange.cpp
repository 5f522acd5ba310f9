// The data-exchange routines and their failure path.
#include "classlib/data_exchange.h"

#include <climits>

#include "platform/user/window_focus.h"

IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

namespace {

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// A signed decimal integer with blanks around it and nothing else.
bool ParseInt(const CString& text, int* value) {
  int at = 0, length = text.GetLength();
  while (at < length && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < length && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  long long number = 0;
  int digits = 0;
  for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits) {
    number = number * 10 + (text[at] - u'0');
    if (number > static_cast<long long>(INT_MAX) + 1) return false;
  }
  while (at < length && IsBlank(text[at])) ++at;
  if (digits == 0 || at != length) return false;
  if (negative) number = -number;
  if (number < INT_MIN || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  m_idLastControl = nIDC;
  m_bEditLastControl = FALSE;
  if (!control) Fail();
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND control = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
    if (control) {
      ::SetFocus(control);
      if (m_bEditLastControl) ::SendMessageW(control, EM_SETSEL, 0, -1);
    }
  }
  throw new CUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    CWnd::FromHandle(control)->GetWindowText(value);
  } else {
    ::SetWindowTextW(control, value);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    if (!ParseInt(text, &value)) {
      AfxMessageBox(kAfxParseIntText, MB_ICONEXCLAMATION);
      pDX->Fail();
    }
  } else {
    CString text;
    text.Format(u"%d", value);
    ::SetWindowTextW(control, text);
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group: the first button and the radio buttons after it, up to the
  // next control that starts a group.
  for (HWND button = first; button != nullptr; button = ::GetWindow(button, GW_HWNDNEXT), ++index) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(button, GWL_STYLE));
    if (button != first && (style & WS_GROUP)) break;
    const DWORD type = style & BS_TYPEMASK;
    if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON) break;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value) {
  HWND combo = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  rControl.SubclassWindow(control);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (!pDX->m_bSaveAndValidate) {
    if (pDX->m_bEditLastControl) {
      ::SendDlgItemMessageW(pDX->m_pDlgWnd->m_hWnd, pDX->m_idLastControl, EM_LIMITTEXT,
                            static_cast<WPARAM>(nChars), 0);
    }
    return;
  }
  if (value.GetLength() > nChars) {
    CString message;
    message.Format(kAfxMaxCharsFormat, nChars);
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}
