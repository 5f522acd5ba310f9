// CUserAuthenCommDlg: the HTTP or HTTPS port and the secure switch, with
// OK allowed only for a port of 1 to 65535.
#include "auth_dialogs.h"

namespace pellamy {

namespace {

// Each control id is paired with a text id from the language file or string table; 0 stands for
// the caption, and OK and Cancel take texts 1 and 2.
constexpr DialogText kTexts[] = {
    {0, 3000}, {IDC_HTTP_LABEL, 3005}, {IDC_HTTP_RANGE, 3006}, {IDC_HTTPS_LABEL, 3007},
    {IDC_HTTPS_RANGE, 3009}, {IDC_SECURE, 3002}, {IDOK, 1}, {IDCANCEL, 2},
};

// A port has at most five digits; the edits take no more.
constexpr UINT kPortChars = 5;

// A port number is valid from 1 to 65535; 0 and anything larger are refused.
bool IsPort(DWORD number) { return number >= 1 && number <= 65535; }

}  // namespace

// Both port edits share one kill-focus handler, and that handler does nothing.
BEGIN_MESSAGE_MAP(CUserAuthenCommDlg, CDialog)
  ON_BN_CLICKED(IDC_SECURE, OnSecure)
  ON_EN_KILLFOCUS(IDC_HTTP_PORT, OnPortKillFocus)
  ON_EN_KILLFOCUS(IDC_HTTPS_PORT, OnPortKillFocus)
  ON_EN_CHANGE(IDC_HTTP_PORT, OnHttpPortChange)
  ON_EN_CHANGE(IDC_HTTPS_PORT, OnHttpsPortChange)
END_MESSAGE_MAP()

CUserAuthenCommDlg::CUserAuthenCommDlg(CWnd* pParent, const AUTHENTICATE_EX* pRequest)
    : CDialog(IDD_COMM_SETTINGS, pParent), m_pRequest(pRequest) {}

// The controls must be bound before the change handlers can use m_btnOK, which those handlers
// check through its m_hWnd.
void CUserAuthenCommDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SECURE, m_btnSecure);
  DDX_Control(pDX, IDC_HTTP_PORT, m_edtHttpPort);
  DDX_Control(pDX, IDC_HTTPS_PORT, m_edtHttpsPort);
  DDX_Control(pDX, IDC_HTTP_LABEL, m_stcHttpLabel);
  DDX_Control(pDX, IDC_HTTPS_LABEL, m_stcHttpsLabel);
  DDX_Control(pDX, IDC_HTTP_RANGE, m_stcHttpRange);
  DDX_Control(pDX, IDC_HTTPS_RANGE, m_stcHttpsRange);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Check(pDX, IDC_SECURE, m_nSecure);
  DDX_Text(pDX, IDC_HTTP_PORT, m_nHttpPort);
  DDX_Text(pDX, IDC_HTTPS_PORT, m_nHttpsPort);
}

BOOL CUserAuthenCommDlg::PreTranslateMessage(MSG* pMsg) { return CDialog::PreTranslateMessage(pMsg); }

void CUserAuthenCommDlg::EnableGroups(bool secure) {
  m_stcHttpLabel.EnableWindow(!secure);
  m_edtHttpPort.EnableWindow(!secure);
  m_stcHttpRange.EnableWindow(!secure);
  m_stcHttpsLabel.EnableWindow(secure);
  m_edtHttpsPort.EnableWindow(secure);
  m_stcHttpsRange.EnableWindow(secure);
}

void CUserAuthenCommDlg::EnableOkFor(CEdit& edit) {
  CString text;
  edit.GetWindowText(text);
  // The parser decides OK. "8080" enables it. "0" gives 0 and disables it. "-1" becomes
  // 4294967295, which is above 65535, so it is disabled too.
  m_btnOK.EnableWindow(IsPort(PortNumberOf(text)));
}

BOOL CUserAuthenCommDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDialogTexts(*this, kTexts, std::size(kTexts));
  m_edtHttpPort.SetLimitText(kPortChars);
  m_edtHttpsPort.SetLimitText(kPortChars);
  // A printer without secure communication is never asked to use it: the
  // caller's wSSLDisabled keeps the switch off.
  if (m_pRequest && m_pRequest->wSSLDisabled != 0) {
    m_btnSecure.SetCheck(BST_UNCHECKED);
    m_btnSecure.EnableWindow(FALSE);
  }
  EnableGroups(m_btnSecure.GetCheck() == BST_CHECKED);
  return TRUE;
}

// Turning secure on refills an empty HTTP edit with "80", and turning it off refills an empty
// HTTPS edit with "443". OK then follows the edit that is now active.
void CUserAuthenCommDlg::OnSecure() {
  const bool secure = m_btnSecure.GetCheck() == BST_CHECKED;
  CEdit& fill = secure ? m_edtHttpPort : m_edtHttpsPort;
  if (fill.GetWindowTextLength() == 0) fill.SetWindowText(secure ? u"80" : u"443");
  EnableGroups(secure);
  EnableOkFor(secure ? m_edtHttpsPort : m_edtHttpPort);
}

void CUserAuthenCommDlg::OnPortKillFocus() {}

void CUserAuthenCommDlg::OnHttpPortChange() {
  if (!m_btnOK.m_hWnd) return;  // the exchange has not bound the controls yet
  // An empty edit disables OK without being parsed.
  if (m_edtHttpPort.GetWindowTextLength() == 0) {
    m_btnOK.EnableWindow(FALSE);
    return;
  }
  EnableOkFor(m_edtHttpPort);
}

void CUserAuthenCommDlg::OnHttpsPortChange() {
  if (!m_btnOK.m_hWnd) return;
  if (m_edtHttpsPort.GetWindowTextLength() == 0) {
    m_btnOK.EnableWindow(FALSE);
    return;
  }
  EnableOkFor(m_edtHttpsPort);
}

// Before the base OnOK exchanges the data, the active edit is corrected. No digits or "0" becomes
// "1". Anything over 65535 becomes "65535": "-5" parses to 4294967291, so it becomes "65535" too.
void CUserAuthenCommDlg::OnOK() {
  CEdit& active = m_btnSecure.GetCheck() == BST_CHECKED ? m_edtHttpsPort : m_edtHttpPort;
  CString text;
  active.GetWindowText(text);
  const DWORD number = PortNumberOf(text);
  if (number == 0) active.SetWindowText(u"1");
  if (number > 65535) {
    CString corrected;
    corrected.Format(u"%u", 65535u);
    active.SetWindowText(corrected);
  }
  CDialog::OnOK();
}

}  // namespace pellamy
