// Dialog data exchange: members to controls and back (CWnd::UpdateData).
//
// Loading (m_bSaveAndValidate FALSE) puts each member into its control;
// saving reads each control back and checks it. A value that does not parse
// or fails its check tells the user with the class library's message, gives
// its control the focus (an edit's text selected) and ends the exchange:
// UpdateData answers FALSE and the members after it keep their values.
#pragma once

#include "classlib/exceptions.h"
#include "classlib/wnd.h"

// The exception Fail() ends an exchange with; the user was told already.
class CUserException : public CSimpleException {
  DECLARE_DYNAMIC(CUserException)

 public:
  explicit CUserException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
};

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

  // The control of an id, remembered as the one a failure focuses; throws
  // CUserException (after a message) when the dialog has no such control.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Ends the exchange: the last control gets the focus, CUserException.
  [[noreturn]] void Fail();

  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;
};

// The class library's messages of the exchange.
inline constexpr char16_t kAfxParseIntText[] = u"Please enter an integer.";
inline constexpr char16_t kAfxMaxCharsFormat[] = u"Enter no more than %d characters.";

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Saving reads a signed decimal integer: leading and trailing blanks, a
// sign, at least one digit, nothing else, within the int range.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// A check box's state: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons, nIDC its first: the index of the checked one
// (-1 when none is); loading checks the button of the index and clears the
// others.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// A combo box's selected line: loading selects line `value` (none for -1 or a
// line it does not have), saving gives the selected line or -1.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value);
// Binds the control object to the control, once, and subclasses it.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Loading limits the last edit to nChars (EM_LIMITTEXT); saving refuses a
// longer value.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
