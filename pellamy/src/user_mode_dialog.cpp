// CUserAuthenUserModeDlg: one of the device's users and the password.
#include <algorithm>

#include "auth_dialogs.h"
#include "text_convert.h"

namespace pellamy {

namespace {

constexpr DialogText kTexts[] = {
    {0, 3003}, {IDC_USER_NAME_LABEL, 3010}, {IDC_PASSWORD_LABEL, 3011}, {IDOK, 1}, {IDCANCEL, 2},
};

// The pixels a line takes in the list's font: its characters at the
// font's average width.
int LineWidth(HWND dialog, std::size_t characters) {
  RECT cell{0, 0, 4, 8};
  MapDialogRect(dialog, &cell);
  return static_cast<int>(characters) * static_cast<int>(cell.right);
}

}  // namespace

BEGIN_MESSAGE_MAP(CUserAuthenUserModeDlg, CDialog)
END_MESSAGE_MAP()

CUserAuthenUserModeDlg::CUserAuthenUserModeDlg(CWnd* pParent) : CDialog(IDD_USER_MODE, pParent) {}

void CUserAuthenUserModeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_USER_LIST, m_lstUsers);
  DDX_Text(pDX, IDC_PASSWORD, m_csPassword);
  DDV_MaxChars(pDX, m_csPassword, kPasswordChars);
}

BOOL CUserAuthenUserModeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDialogTexts(*this, kTexts, std::size(kTexts));
  std::size_t longest = 0;
  for (int i = 0; i < m_nUserCount && m_pUsers; ++i) {
    std::u16string line(FieldText(m_pUsers[i].DisplayName));
    if (line.empty()) line = FieldText(m_pUsers[i].UserName);
    m_lstUsers.AddString(line.c_str());
    // The first of equal length stays the longest.
    longest = std::max(longest, line.size());
  }
  m_lstUsers.SetHorizontalExtent(LineWidth(m_hWnd, longest) + 10);
  if (m_lstUsers.GetCount() > 0 && m_lstUsers.GetCurSel() < 0) m_lstUsers.SetCurSel(0);
  SetDlgItemText(IDC_PASSWORD, u"");
  return TRUE;
}

void CUserAuthenUserModeDlg::OnOK() {
  const int selected = m_lstUsers.GetCurSel();
  if (selected < 0) return;
  m_nSelected = selected;
  CDialog::OnOK();
}

}  // namespace pellamy
