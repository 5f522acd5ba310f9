// CDorviskApp: the send-dialog program's application object. The command
// line's mode= decides what the process does, once, before it ends:
//
//   mode 0 (or none)  the send dialog; or, with ierun= and url=, the browser
//                     hand-off to the device's login page
//   mode 1            the job-type dialog
//   mode 2            the transmission-result check and its notice
//
// The send-mode and result-mode processes share the mutex "Dorvisk", made
// without an owner: a send-mode process that finds it waits at most 30 s
// (only behind one that itself had waited), a result-mode process that
// finds it ends at once.
#pragma once

#include "classlib/cstring.h"
#include "classlib/win_app.h"
#include "dorvisk/cmd_line_info.h"
#include "dorvisk/device_data.h"
#include "dorvisk/language_class.h"
#include "ui_strings.h"

namespace dorvisk {

class CDorviskView;

inline constexpr char16_t kSingleInstanceMutex[] = u"Dorvisk";
inline constexpr HRESULT kAlreadyRunning = static_cast<HRESULT>(0x800700B7);
inline constexpr DWORD kInstanceWaitMs = 30000;
// The send dialog's document template: its frame's title string.
inline constexpr UINT kMainFrameResource = 111;

// The browser of the hand-off: the program that opens ".html", else the
// default browser, else ierun=; a path naming Internet Explorer (any case)
// opens the page with IEBrowserTopMost, anything else is started with it.
struct BrowserChoice {
  CString path;
  bool internet_explorer = false;
};
BrowserChoice ChooseBrowser(const CString& ierun);

class CDorviskApp : public CWinApp, public DeviceData {
 public:
  CDorviskApp();
  ~CDorviskApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The start-up after the command line is read; InitInstance's work.
  BOOL Start(const CCmdLineInfo& info);

  // 0, kAlreadyRunning (the handle is kept then too), or the failure as an
  // HRESULT of the last error.
  HRESULT LockMultipleStart();
  void UnlockMultipleStart();

  CString GetServerName() const { return m_strServerName; }
  CString GetDriverName() const { return m_strDriverName; }
  WORD GetPipeNameLocalID() const;

  // Fills m_UIString and the language mode from the program's language file
  // and string table, then the address-book index table of that mode.
  void LoadUIStrings();
  // m_LanguageClass for the language mode.
  void BuildLanguageClassTable();
  // The About command (57664): the about box, modally.
  void OnAppAbout();
  // Lays out (the GROUP list), shows and repaints the send view, then the
  // main frame: the first template's first document's first view.
  void ShowSendWindows();

  int m_nLanguageMode = 0;  // 1 Japanese, 0 English
  CString m_strDriverName;
  CString m_strServerName;
  WORD m_nPipeNameLocalID = 0;
  HANDLE m_hMutex = nullptr;
  __TAG_UISTRING__ m_UIString;
  // Which first character of a reading puts an entry under which index tab.
  CLanguageClassArray m_LanguageClass;

 protected:
  // The address books are in (on the worker thread): the send view lays out
  // and shows the windows on the user-interface thread.
  void ShowAddressInfo() override;

 private:
  // The send mode's windows, from the template registration on.
  BOOL ShowSendDialog();
  // The send view: the first template's first document's first view.
  CDorviskView* SendView() const;
  BOOL RunJobTypeDialog(const CCmdLineInfo& info);
  BOOL RunTransmitResult(const CCmdLineInfo& info);
  BOOL RunSendMode(const CCmdLineInfo& info);

  // The About command, and the new-file command of the program's start
  // (ProcessShellCommand), to the class library's handler.
  DECLARE_MESSAGE_MAP()
};

// The send mode's answer while its windows cannot be shown: "Cancel" on the
// job pipe, so that the job does not wait for a dialog nobody sees, and a log
// line that says so.
BOOL CancelSendWithoutWindows(CDorviskApp& app);

}  // namespace dorvisk
