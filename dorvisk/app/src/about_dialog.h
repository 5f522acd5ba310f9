// CAboutDlg (dialog 100): the program's description, version and legal
// notice from its own version resource, and the language file's version.
// Shown modally by the About command and by the frame's system-menu item.
#pragma once

#include "classlib/dialog.h"
#include "ui_strings.h"

namespace dorvisk {

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr int IDC_ABOUT_DESCRIPTION = 1083;
inline constexpr int IDC_ABOUT_LEGAL = 1084;
inline constexpr int IDC_ABOUT_VERSION = 1085;
inline constexpr int IDC_ABOUT_LANGUAGE = 1086;

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(const __TAG_UISTRING__& strings) : CDialog(IDD_ABOUTBOX), m_strings(strings) {}

  CString m_sVersion;      // 1085
  CString m_sLegal;        // 1084
  CString m_sDescription;  // 1083
  CString m_sLanguage;     // 1086

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  DECLARE_MESSAGE_MAP()

 private:
  const __TAG_UISTRING__& m_strings;
};

}  // namespace dorvisk
