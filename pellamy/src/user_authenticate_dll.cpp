// The library's application object: its start-up opens the module log,
// writes the banner and loads the language file beside the library; its end
// releases the language file.
#include "auth_log.h"
#include "classlib/win_app.h"
#include "language_file.h"
#include "platform/kernel/clock.h"

namespace pellamy {

const char kMainSourceUnit[] = __FILE__;

}  // namespace pellamy

class CUserAuthenticateDLLApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};

BOOL CUserAuthenticateDLLApp::InitInstance() {
  CWinApp::InitInstance();
  if (trennic::LogOpen()) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    pellamy::LogLine(u"%s %04u/%02u/%02u %02u:%02u:%02u %s\r\n", u"====================",
                     static_cast<UINT>(now.wYear), static_cast<UINT>(now.wMonth), static_cast<UINT>(now.wDay),
                     static_cast<UINT>(now.wHour), static_cast<UINT>(now.wMinute), static_cast<UINT>(now.wSecond),
                     u"====================");
  }
  // A missing language file is no failure: every text then comes from the
  // library's string table.
  pellamy::OpenLanguageFile(m_hInstance);
  return TRUE;
}

int CUserAuthenticateDLLApp::ExitInstance() {
  pellamy::CloseLanguageFile();
  return CWinApp::ExitInstance();
}

CUserAuthenticateDLLApp theApp;
