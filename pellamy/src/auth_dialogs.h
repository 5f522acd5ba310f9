// The login's dialogs: Communication Settings (2000), the user list (2001),
// the user ID (2002) and the one-line progress window (2003). Their texts
// come from the language file, else the string table, when they start.
#pragma once

#include "classlib/controls.h"
#include "classlib/data_exchange.h"
#include "classlib/dialog.h"
#include "pellamy/pellamy.h"

namespace pellamy {

// The dialogs' template and control ids.
inline constexpr UINT IDD_COMM_SETTINGS = 2000;
inline constexpr UINT IDD_USER_MODE = 2001;
inline constexpr UINT IDD_EDIT_MODE = 2002;
inline constexpr UINT IDD_PROGRESS = 2003;
inline constexpr int IDC_HTTP_PORT = 2100;
inline constexpr int IDC_SECURE = 2102;
inline constexpr int IDC_USER_LIST = 2103;
inline constexpr int IDC_USER_ID = 2104;
inline constexpr int IDC_HTTP_LABEL = 2105;
inline constexpr int IDC_HTTP_RANGE = 2106;
inline constexpr int IDC_HTTPS_LABEL = 2107;
inline constexpr int IDC_HTTPS_PORT = 2108;
inline constexpr int IDC_HTTPS_RANGE = 2109;
inline constexpr int IDC_USER_NAME_LABEL = 2110;
inline constexpr int IDC_PASSWORD_LABEL = 2111;
inline constexpr int IDC_PASSWORD = 2112;
inline constexpr int IDC_USER_ID_LABEL = 2113;
inline constexpr int IDC_PROGRESS_TEXT = 2114;

// The fields' lengths in characters.
inline constexpr int kUserIdChars = 64;
inline constexpr int kPasswordChars = 28;

// Sets the text of each control id from the text id beside it.
struct DialogText {
  int control;  // 0: the caption
  UINT text;
};
void SetDialogTexts(CWnd& dialog, const DialogText* texts, std::size_t count);

// A port edit's number as the OK rules read it: a signed decimal with
// leading blanks and a sign, clamped to 32 bits, 0 without digits, taken
// as an unsigned value.
DWORD PortNumberOf(const CString& text);

class CUserAuthenCommDlg : public CDialog {
 public:
  CUserAuthenCommDlg(CWnd* pParent, const AUTHENTICATE_EX* pRequest);

  int m_nSecure = 0;
  CButton m_btnSecure;
  CEdit m_edtHttpPort;
  CEdit m_edtHttpsPort;
  CStatic m_stcHttpLabel;
  CStatic m_stcHttpsLabel;
  CStatic m_stcHttpRange;
  CStatic m_stcHttpsRange;
  int m_nHttpPort = 80;
  int m_nHttpsPort = 443;
  CButton m_btnOK;
  const AUTHENTICATE_EX* m_pRequest;

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSecure();
  void OnPortKillFocus();
  void OnHttpPortChange();
  void OnHttpsPortChange();

  DECLARE_MESSAGE_MAP()

 private:
  void EnableGroups(bool secure);
  void EnableOkFor(CEdit& edit);
};

class CUserAuthenUserModeDlg : public CDialog {
 public:
  explicit CUserAuthenUserModeDlg(CWnd* pParent);

  int m_nUserCount = 0;
  int m_nSelected = -1;
  const USERINFOW* m_pUsers = nullptr;  // the caller's, m_nUserCount records
  CListBox m_lstUsers;
  CString m_csPassword;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  DECLARE_MESSAGE_MAP()
};

class CUserAuthenEditModeDlg : public CDialog {
 public:
  explicit CUserAuthenEditModeDlg(CWnd* pParent);

  CString m_csUserId;
  CString m_csPassword;
  CButton m_btnOK;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnUserIdChange();

  DECLARE_MESSAGE_MAP()
};

class CProgressDlg : public CDialog {
 public:
  explicit CProgressDlg(CWnd* pOwner);

  HICON m_hIcon = nullptr;  // never set; the drag icon of a minimised window
  int m_bShown = 0;
  int m_bClosed = 0;
  CWnd* m_pOwner;

  // Makes the window (modeless, owned by the owner) with `message`; FALSE
  // when it could not be made.
  BOOL Open(LPCWSTR message);
  // Destroys the window when it exists.
  void Close();
  void SetCaption(LPCWSTR text);
  // A null text sets an empty one.
  void SetMessage(LPCWSTR text);

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  void OnCancel() override;
  void OnPaint() override;
  HCURSOR OnQueryDragIcon() override;

  DECLARE_MESSAGE_MAP()
};

}  // namespace pellamy
