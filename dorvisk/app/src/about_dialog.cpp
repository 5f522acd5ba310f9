/*
 * Fills the About box from the running module's own version resource and from the language
 * strings. OnInitDialog sets the four text members, and DoDataExchange carries them to their
 * static controls.
 */
#include "about_dialog.h"

#include "classlib/data_exchange.h"
#include "classlib/win_app.h"
#include "dorvisk/version_information.h"
#include "platform/kernel/module.h"

namespace dorvisk {

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ABOUT_DESCRIPTION, m_sDescription);
  DDX_Text(pDX, IDC_ABOUT_LEGAL, m_sLegal);
  DDX_Text(pDX, IDC_ABOUT_VERSION, m_sVersion);
  DDX_Text(pDX, IDC_ABOUT_LANGUAGE, m_sLanguage);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strings.AboutTitle());
  WCHAR program[MAX_PATH] = {};
  // Reads the path of this program's own module, so the version resource read below is this
  // program's.
  GetModuleFileNameW(AfxGetInstanceHandle(), program, MAX_PATH);
  CVersionInformation version;
  version.Read(program);
  // Without a version resource only the fixed prefixes show.
  auto value = [&](LPCWSTR key) {
    const LPCWSTR text = version.GetStringValue(key);
    return CString(text ? text : u"");
  };
  m_sDescription = value(u"FileDescription");
  m_sVersion = u"Version ";
  m_sVersion += value(u"FileVersion");
  m_sLegal = value(u"LegalCopyright");
  m_sLanguage = u"Language ";
  m_sLanguage += m_strings.LanguageVersion();
  // FALSE moves the members into the controls; without it the dialog keeps its template texts.
  UpdateData(FALSE);
  return TRUE;
}

}  // namespace dorvisk
