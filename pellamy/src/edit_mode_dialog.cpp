// CUserAuthenEditModeDlg: a typed user ID and password.
#include "auth_dialogs.h"

namespace pellamy {

namespace {

// The caption and the two labels take their texts from these ids, and OK and Cancel take 1 and 2.
constexpr DialogText kTexts[] = {
    {0, 3004}, {IDC_USER_ID_LABEL, 3013}, {IDC_PASSWORD_LABEL, 3011}, {IDOK, 1}, {IDCANCEL, 2},
};

}  // namespace

BEGIN_MESSAGE_MAP(CUserAuthenEditModeDlg, CDialog)
  ON_EN_CHANGE(IDC_USER_ID, OnUserIdChange)
END_MESSAGE_MAP()

CUserAuthenEditModeDlg::CUserAuthenEditModeDlg(CWnd* pParent) : CDialog(IDD_EDIT_MODE, pParent) {}

void CUserAuthenEditModeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Text(pDX, IDC_USER_ID, m_csUserId);
  // The user ID is limited to 64 characters and the password to 28; longer text fails the exchange
  // on OK.
  DDV_MaxChars(pDX, m_csUserId, kUserIdChars);
  DDX_Text(pDX, IDC_PASSWORD, m_csPassword);
  DDV_MaxChars(pDX, m_csPassword, kPasswordChars);
}

BOOL CUserAuthenEditModeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDialogTexts(*this, kTexts, std::size(kTexts));
  // Running the change handler once disables OK while the starting user ID is empty.
  OnUserIdChange();
  return TRUE;
}

void CUserAuthenEditModeDlg::OnUserIdChange() {
  CWnd* user_id = GetDlgItem(IDC_USER_ID);
  // Both the bound OK button and the edit must exist before OK can follow the length of the ID.
  if (m_btnOK.m_hWnd && user_id) m_btnOK.EnableWindow(user_id->GetWindowTextLength() > 0);
}

void CUserAuthenEditModeDlg::OnOK() { CDialog::OnOK(); }

}  // namespace pellamy
