/*
 * Handles the program's start. InitInstance opens the log, sets up OLE, parses the command line
 * and passes it to Start, which runs one of three modes. The process goes on to a message loop
 * only when ShowSendDialog puts the send windows on screen. The send path takes the named mutex
 * that the result mode also uses, then either hands the URL to the browser ChooseBrowser picks or
 * loads the UI strings and builds the frame, document and view from one template. SendView finds
 * that view again for ShowSendWindows, which ShowAddressInfo reaches by a message to the view.
 * ExitInstance and the destructor both end the device workers and release the mutex.
 */
#include "dorvisk_app.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "about_dialog.h"
#include "classlib/doc_template.h"
#include "classlib/document.h"
#include "dorvisk_doc.h"
#include "dorvisk_view.h"
#include "main_frame.h"
#include "platform/user/dialog_user.h"
#include "platform/user/display_view.h"
#include "platform/user/drawing.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_geometry.h"
#include "brimlet/utilities.h"
#include "classlib/ole_init.h"
#include "dorvisk/browser_top_most.h"
#include "dorvisk/device_tags.h"
#include "dorvisk/device_worker.h"
#include "dorvisk/job_pipe_client.h"
#include "dorvisk/program_log.h"
#include "job_type_dialog.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/sync.h"
#include "platform/user/message_box.h"
#include "result_notices.h"

namespace dorvisk {
namespace {

// Tag of the start-up log lines; ShowSendDialog uses it again for its end line.
constexpr char kAppTag[] = "CDorviskApp::InitInstance";
// The OLE failure's text (string 101), as the box shows it.
constexpr char16_t kOleFailureText[] = u"OLE";

// The browser names looked for in the path, in this order; the first that
// occurs anywhere decides.
constexpr const char16_t* kBrowserNames[] = {u"iexplore.exe", u"chrome.exe", u"firefox.exe", u"opera.exe",
                                             u"Safari.exe"};

// Lowers only the ASCII letters A to Z and leaves every other character, so the names match the
// path in any case.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// Copies exactly GetLength characters of the CString into a UTF-16 string, for the log and the
// name search.
std::u16string Text(const CString& text) {
  return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

}  // namespace

// Takes the first non-empty path of the three sources, then searches the lowered path for each
// name in table order, stopping at the first hit. Example: a path ending in "\Internet
// Explorer\IEXPLORE.EXE" lowers to contain "iexplore.exe", the first entry, so internet_explorer
// becomes true; a path with no listed name leaves it false.
BrowserChoice ChooseBrowser(const CString& ierun) {
  WCHAR found[MAX_PATH] = {};
  BrowserChoice choice;
  // A lookup that succeeds but leaves an empty string still falls through to the next source.
  if (GetExecutable(u".html", found) && found[0]) {
    choice.path = found;
  } else if (WCHAR fallback[MAX_PATH] = {}; GetDefBrowser(fallback) && fallback[0]) {
    choice.path = fallback;
  } else {
    choice.path = ierun;
  }
  LogPrintf(u"Default Browser=%s\n", Text(choice.path));
  const std::u16string path = Lower(Text(choice.path));
  for (const char16_t* name : kBrowserNames) {
    if (path.find(Lower(name)) != std::u16string::npos) {
      // Only a match on the first entry sets the flag; a match on any later name leaves it false.
      choice.internet_explorer = name == kBrowserNames[0];
      break;
    }
  }
  return choice;
}

CDorviskApp::CDorviskApp() { LogPrintfFunc("CDorviskApp::CDorviskApp", u"Start!\n"); }

CDorviskApp::~CDorviskApp() {
  // Its workers use this object to their end; ExitInstance ended them when
  // the program ran to its end.
  EndDeviceWorkers(*this);
  // After ExitInstance the handle is already null, so this call only writes its log line.
  UnlockMultipleStart();
}

WORD CDorviskApp::GetPipeNameLocalID() const {
  LogPrintfFunc("CDorviskApp::GetPipeNameLocalID", u"m_nPipeNameLocalID=%d\n", static_cast<int>(m_nPipeNameLocalID));
  return m_nPipeNameLocalID;
}

void CDorviskApp::LoadUIStrings() {
  // Uses the module handle the class library records when m_hInstance is not set.
  HMODULE program = m_hInstance != nullptr ? m_hInstance : AfxGetInstanceHandle();
  // The language mode must come first, because the index table is built for the mode this call
  // returns.
  m_nLanguageMode = dorvisk::LoadUIStrings(m_UIString, program);
  BuildLanguageClassTable();
}

void CDorviskApp::BuildLanguageClassTable() { ::BuildLanguageClassTable(m_nLanguageMode, m_LanguageClass); }

BEGIN_MESSAGE_MAP(CDorviskApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

void CDorviskApp::OnAppAbout() {
  CAboutDlg about(m_UIString);
  about.DoModal();
}

HRESULT CDorviskApp::LockMultipleStart() {
  LogPrintfFunc("CDorviskApp::LockMultipleStart", u"Start!\n");
  HRESULT result = 0;
  // CreateMutexW returns a handle even when the mutex already exists; only GetLastError, read
  // straight after the call, tells the two cases apart.
  m_hMutex = CreateMutexW(nullptr, FALSE, kSingleInstanceMutex);
  if (m_hMutex == nullptr) {
    const DWORD error = GetLastError();
    // Turns the failure into an HRESULT. Error 0 gives 0x80004005; any other error keeps its low
    // 16 bits under 0x80070000, so error 5 gives 0x80070005.
    result = static_cast<HRESULT>(error == 0 ? 0x80004005u : (0x80070000u | (error & 0xFFFF)));
  } else if (GetLastError() == ERROR_ALREADY_EXISTS) {
    result = kAlreadyRunning;
  }
  LogPrintf(u"End(0x%.8lx)\n", static_cast<LONG>(result));
  return result;
}

void CDorviskApp::UnlockMultipleStart() {
  // The handle is set to null, so a second call finds nothing and only logs.
  if (m_hMutex != nullptr) {
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
  LogPrintf(u"End(0x%.8lx)\n", static_cast<LONG>(0));
}

BOOL CDorviskApp::InitInstance() {
  InitLog();
  LogPrintfFunc(kAppTag, u"Start!\n");
  LogPrintf(u"Command Line=%s\n", std::u16string(platform::WideView(GetCommandLineW())));
  // Reset before anything else runs, so ShowGroupList hides the GROUP list and its label unless
  // the flag is set later.
  m_bGroupList = FALSE;
  CWinApp::InitInstance();
  // Without OLE the program shows the box, titled with the app name, and ends without any window.
  if (!AfxOleInit()) {
    MessageBoxW(nullptr, kOleFailureText, m_pszAppName, MB_OK);
    return FALSE;
  }
  AfxEnableControlContainer();
  CCmdLineInfo info;
  ParseCommandLine(info);
  return Start(info);
}

BOOL CDorviskApp::Start(const CCmdLineInfo& info) {
  // Every path returns FALSE, which ends the process, except a send dialog that ShowSendDialog has
  // put on screen.
  switch (info.m_nMode) {
    case 1: return RunJobTypeDialog(info);
    case 2: return RunTransmitResult(info);
    case 0: return RunSendMode(info);
    default:
      // Modes the driver never writes open the send dialog without the
      // options, the single-instance step or the hand-off.
      LoadUIStrings();
      return ShowSendDialog();
  }
}

BOOL CDorviskApp::RunJobTypeDialog(const CCmdLineInfo& info) {
  m_strServerName = info.m_sServerName;
  m_nPipeNameLocalID = static_cast<WORD>(info.m_nCmdPipeNameLocalID);
  CFaxsEveryTime dialog(m_strServerName, m_nPipeNameLocalID);
  dialog.m_nJobType = CmdTextToInt(info.m_sContents);
  dialog.m_bSubmitDocList = CmdTextToInt(info.m_sSubmitDocList);
  // Any non-empty is_user value allows the user box.
  dialog.m_bUserBoxAllowed = !info.m_is_user.IsEmpty();
  dialog.DoModal();
  // FALSE makes the process end once the modal dialog closes; no message loop runs.
  return FALSE;
}

BOOL CDorviskApp::RunTransmitResult(const CCmdLineInfo& info) {
  // Only an instance that is already running stops this mode. Any other result of
  // LockMultipleStart, a failure included, lets the check go on.
  if (LockMultipleStart() == kAlreadyRunning) {
    LogPrintf(u"ERROR_ALREADY_EXISTS。二重起動。\n");
    return FALSE;
  }
  LogPrintf(u"exe_mode (MODE_SEND_SUCCESS_FAILED)\n");
  TransmitResultRequest request;
  // The job ID becomes the service number, converted to UTF-8.
  request.lpszServiceNo = platform::Utf16ToUtf8(Text(info.m_sJobid));
  // The sender is always this computer, whatever clientip= says.
  char address[64] = {};
  // The address stays unset when none is found, and the log line below then shows an empty text.
  if (GetIPAdddress(address)) request.lpszSendErip = std::string(address);
  const int contents = CmdTextToInt(info.m_sContents);
  request.lpszSendFaxItem = std::string(FaxItemKeyword(contents));
  request.wPort = static_cast<WORD>(info.m_nHttpPort);
  request.strAddress = Text(info.m_sServerName);
  m_strDriverName = info.m_sDriverName;
  m_strPrinterName = info.m_sDriverName;
  LogPrintf(u"exe_mode (MODE_SEND_SUCCESS : req_transmit_result(lpszServiceNo=%hs / lpszSendErip=%hs / "
            u"lpszSendFaxItem=%hs) )\n",
            request.lpszServiceNo.c_str(), request.lpszSendErip.value_or("").c_str(),
            request.lpszSendFaxItem.c_str());
  // On success the notice appears only when the result-display value is non-zero; a failure always
  // shows its notice. Both notices take the contents value as their type.
  if (CommandFaxTransmitResult(request, static_cast<int>(info.m_ntrcount))) {
    LogPrintf(u"exe_mode (MODE_SEND_SUCCESS : reultDisplay(%d) )\n", static_cast<int>(info.m_nReultDisplay));
    if (info.m_nReultDisplay != 0) {
      LogPrintf(u"exe_mode (MODE_SEND_SUCCESS) dlg_success.DoModal()\n");
      CFaxsSendSuccess notice;
      notice.m_nType = contents;
      notice.DoModal();
    }
  } else {
    LogPrintf(u"exe_mode (MODE_SEND_FAILED)\n");
    CFaxsSendFailed notice;
    notice.m_nType = contents;
    notice.DoModal();
  }
  return FALSE;
}

BOOL CDorviskApp::RunSendMode(const CCmdLineInfo& info) {
  m_strDriverName = info.m_sDriverName;
  m_strServerName = info.m_sServerName;
  m_wPort = static_cast<WORD>(info.m_nHttpPort);
  m_nPipeNameLocalID = static_cast<WORD>(info.m_nCmdPipeNameLocalID);
  m_dwOptionalFunction = info.m_OptionalFunc;
  m_strPrinterName = info.m_sDriverName;
  LogPrintf(u"Driver Name=%s\n", Text(m_strDriverName));
  LogPrintf(u"Server Name=%s\n", Text(m_strServerName));
  LogPrintf(u"HTTP PortNo=%d\n", static_cast<int>(m_wPort));
  LogPrintf(u"Pipe Name Local=%d\n", static_cast<int>(m_nPipeNameLocalID));
  LogPrintf(u"m_nPipeNameLocalID=%d\n", static_cast<int>(m_nPipeNameLocalID));

  const HRESULT lock = LockMultipleStart();
  // Any lock result other than 0 or kAlreadyRunning ends the process before any window opens.
  if (lock != 0 && lock != kAlreadyRunning) {
    LogPrintf(u"ミューテックス取得失敗。予期しないエラー(%d)。\n", static_cast<int>(GetLastError()));
    return FALSE;
  }
  if (lock == kAlreadyRunning) {
    LogPrintf(u"ERROR_ALREADY_EXISTS。二重起動。\n");
    if (m_hMutex == nullptr) {
      LogPrintf(u"ミューテックスの解放待ち 失敗。\n");
      return FALSE;
    }
    // Whatever the wait gives, a time-out included, the program goes on.
    WaitForSingleObject(m_hMutex, kInstanceWaitMs);
  }

  // The hand-off needs both ierun= and url=; if either is empty, the send dialog opens instead.
  if (!info.m_sIERun.IsEmpty() && !info.m_sUrl.IsEmpty()) {
    const BrowserChoice browser = ChooseBrowser(info.m_sIERun);
    if (browser.internet_explorer) {
      IEBrowserTopMost(browser.path.GetString(), info.m_sUrl.GetString());
    } else {
      LunchProcessActive(browser.path.GetString(), info.m_sUrl.GetString());
    }
    // No send dialog opens in this case; the destructor still gives the mutex handle back.
    return FALSE;
  }
  // The strings must load before ShowSendDialog, because the view's constructor and the window
  // title read m_UIString.
  LoadUIStrings();
  return ShowSendDialog();
}

BOOL CDorviskApp::ShowSendDialog() {
  // Nobody could answer a window that no display shows and no user acts on
  // (no display named, or one that does not open): the job is not left
  // waiting for it.
  if (platform::user::CurrentDialogUser() == nullptr && !platform::user::StartDisplayViewNow()) {
    return CancelSendWithoutWindows(*this);
  }
  m_strAppTitle = m_strDriverName.IsEmpty() ? m_UIString.m_sWindowTitle : m_strDriverName;
  // The texts in m_strAuthFailureText and m_strCommFailureText come from places 2 and 3 of the
  // loaded message table.
  m_strAuthFailureText = m_UIString.m_sMessages[2];
  m_strCommFailureText = m_UIString.m_sMessages[3];

  AddDocTemplate(new CSingleDocTemplate(kMainFrameResource, RUNTIME_CLASS(CDorviskDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CDorviskView)));
  CCommandLineInfo shell;
  // A default command line means File New, which creates the document, frame and view, runs the
  // view's OnInitialUpdate and sets m_pMainWnd. A failure here ends the program.
  if (!ProcessShellCommand(shell)) return FALSE;

  // The printer's name, else the dialog's own title, names the window and
  // the program's message boxes.
  const CString& title = !m_strDriverName.IsEmpty() ? m_strDriverName : m_UIString.m_sWindowTitle;
  if (!title.IsEmpty()) {
    m_pMainWnd->SetWindowText(title.GetString());
    // m_pszAppName points into the chosen member's buffer, so that member must stay unchanged
    // while the program runs.
    m_pszAppName = title.GetString();
  }
  RECT client{};
  m_pMainWnd->GetClientRect(&client);
  // Centers the frame on the maximized area by its client size. For example, a maximized width of
  // 1400 and a client width of 600 give x = 400.
  const int x = (GetSystemMetrics(SM_CXMAXIMIZED) - (client.right - client.left)) / 2;
  const int y = (GetSystemMetrics(SM_CYMAXIMIZED) - (client.bottom - client.top)) / 2;
  m_pMainWnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE);
  SetForegroundWindow2(m_pMainWnd->m_hWnd);
  ShowSendWindows();
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  LogPrintfFunc(kAppTag, u"End!\n");
  return TRUE;
}

CDorviskView* CDorviskApp::SendView() const {
  // Each step returns null when there is no template, document or view; DYNAMIC_DOWNCAST also
  // gives null for a view of another class.
  POSITION template_at = GetFirstDocTemplatePosition();
  CDocTemplate* doc_template = GetNextDocTemplate(template_at);
  if (doc_template == nullptr) return nullptr;
  POSITION doc_at = doc_template->GetFirstDocPosition();
  CDocument* document = doc_template->GetNextDoc(doc_at);
  if (document == nullptr) return nullptr;
  POSITION view_at = document->GetFirstViewPosition();
  return DYNAMIC_DOWNCAST(CDorviskView, document->GetNextView(view_at));
}

void CDorviskApp::ShowSendWindows() {
  CDorviskView* view = SendView();
  if (view == nullptr) return;
  // The GROUP list is laid out before the view is shown, so it first appears in its final place.
  view->ShowGroupList();
  view->ShowWindow(SW_SHOW);
  view->UpdateWindow();
  if (m_pMainWnd != nullptr) {
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
  }
}

void CDorviskApp::ShowAddressInfo() {
  // SendMessageW blocks the caller until the view's thread has handled the message. Without a
  // view, nothing is sent.
  if (CDorviskView* view = SendView()) ::SendMessageW(view->m_hWnd, kMsgShowSendWindows, 0, 0);
}

int CDorviskApp::ExitInstance() {
  // A window closed while the device data still came: the worker stops
  // before this object, the log and the libraries it uses go with the
  // program.
  EndDeviceWorkers(*this);
  LogPrintfFunc("CDorviskApp::UnlockMultipleStart", u"Start!\n");
  // The mutex is released after the workers stop and before the class library's own exit runs.
  UnlockMultipleStart();
  return CWinApp::ExitInstance();
}

BOOL CancelSendWithoutWindows(CDorviskApp& app) {
  LogPrintfFunc("CMainFrame::OnClose", u"the send dialog cannot be shown here: the job is cancelled\n");
  // The pipe's answer only decides the log line. The function returns FALSE either way, so the
  // start-up ends.
  const BOOL answered = SendJobPipeCancel("CMainFrame::OnClose", app.GetServerName(), app.GetPipeNameLocalID());
  if (!answered) LogPrintf(u"CreatePipeのオープンに失敗した。\n");
  return FALSE;
}

}  // namespace dorvisk
