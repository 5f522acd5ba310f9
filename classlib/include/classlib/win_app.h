// The application object and the module state.
//
// Each module (a shared library or the program) that is written on this
// library links its own copy of it, so each has its own module state and its
// own application object: the one CWinApp-derived object the module defines
// at namespace scope ("CHttpXmlApp theApp;"). Its constructor makes it the
// module's application; AfxGetApp() answers it inside that module only.
//
// Start-up of a shared library. The module links the library's DllMain
// (target classlib_dll_main) and exports it. When the library is loaded
// (DLL_PROCESS_ATTACH) DllMain records the module's instance handle, sets
// the application's m_hInstance, m_pszExeName (the module's file name
// without folder and extension) and, when the constructor was given none,
// m_pszAppName (the same name), then calls InitInstance(). A FALSE answer,
// or an exception, fails the load (the loader's LoadLibrary returns null).
// At DLL_PROCESS_DETACH, which the loader also sends after a refused attach,
// ExitInstance() runs, once. A module without an application object loads
// with nothing called.
//
// Module state. An exported operation of a shared library begins with
// AFX_MANAGE_STATE(AfxGetStaticModuleState()), which makes the module's own
// state the thread's current one for the rest of the block and restores the
// one before when it ends; AfxGetModuleState() answers the current one
// (the module's own when none was entered). Because every module has its own
// copy of this library, a module's code never sees another module's state.
#pragma once

#include "classlib/cmd_target.h"
#include "classlib/cstring.h"
#include "classlib/list.h"
#include "classlib/object.h"

#include <memory>
#include <vector>

class CWinApp;
class CCommandLineInfo;
class CWnd;
class CDocTemplate;

struct AFX_MODULE_STATE {
  CWinApp* m_pCurrentWinApp = nullptr;
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  BOOL m_bDLL = FALSE;
  CStringW m_strExeName;  // storage of the application's m_pszExeName
};

// This module's own state.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state in force on this thread.
AFX_MODULE_STATE* AfxGetModuleState();

class AFX_MAINTAIN_STATE {
 public:
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState);
  ~AFX_MAINTAIN_STATE();
  AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
  AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevModuleState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _afx_managed_state(p)

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // lpszAppName: the application's name; null takes the module's file name.
  // The text must outlive the object (a literal, as MFC expects).
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // The module's start-up; FALSE refuses it. The base answers TRUE.
  virtual BOOL InitInstance();
  // The module's end; the result is the exit code (for a library, unused).
  virtual int ExitInstance();

  // Parses the process's command line into rCmdInfo, one ParseParam call an
  // argument (classlib/command_line_info.h).
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);

  // ---- Documents and the main window (the window classes,
  // classlib_window; doc_template.h) ----

  // Takes a document template into the application's list, which owns it.
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& rPosition) const;
  // The new-file command: the first template's new document, with its frame
  // and view.
  void OnFileNew();
  // Carries out the parsed command line's shell command; only FileNew (a new
  // document: the new-file command through the application's map, where a
  // program maps it, else OnFileNew) and FileNothing are known. FALSE when
  // the command failed or when, after it, there is no main window (the
  // document's first showing closed it).
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  LPCWSTR m_pszAppName;
  LPCWSTR m_pszExeName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  // The main window: the program's loop ends when it is destroyed.
  CWnd* m_pMainWnd = nullptr;

 private:
  // As CObject, so that the base library deletes them without knowing the
  // window classes.
  std::vector<std::unique_ptr<CObject>> m_templates;
  std::vector<CDocTemplate*> m_template_list;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCWSTR AfxGetAppName();

// The start of a program written on this library, called by its main():
// records the program's own module as instance and resource handle, fills
// m_hInstance and m_pszExeName (m_pszAppName too, when the constructor was
// given none), runs InitInstance and, when it answers TRUE, the thread's
// message loop until WM_QUIT; then ExitInstance, whose result is returned.
// An exception out of the application's code ends the program with 1.
// (Part of the window classes, classlib_window: the loop needs the window core.)
int AfxWinMain();

// The body of the DllMain that classlib_dll_main supplies: start-up and end
// of a shared library's application (see above).
BOOL AfxDllMain(HINSTANCE hInstance, DWORD dwReason);
