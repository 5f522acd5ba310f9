#include "classlib/win_app.h"

#include "classlib/exceptions.h"
#include "module_file_name.h"
#include "per_thread.h"
#include "platform/base/path.h"
#include "platform/kernel/module.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

AFX_MODULE_STATE& StaticState() {
  static AFX_MODULE_STATE state;
  return state;
}

// The state each thread has switched to (null: the static state).
AFX_MODULE_STATE*& CurrentState() {
  static classlib_internal::PerThread<AFX_MODULE_STATE*> states;
  return states.Mine();
}

// Whether InitInstance ran, so that ExitInstance runs once after it.
bool g_instance_started = false;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &StaticState(); }

AFX_MODULE_STATE* AfxGetModuleState() {
  AFX_MODULE_STATE* current = CurrentState();
  return current != nullptr ? current : &StaticState();
}

AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState) : m_pPrevModuleState(CurrentState()) {
  CurrentState() = pNewState;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() { CurrentState() = m_pPrevModuleState; }

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_pszAppName(lpszAppName) { StaticState().m_pCurrentWinApp = this; }

CWinApp::~CWinApp() {
  if (StaticState().m_pCurrentWinApp == this) StaticState().m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

LPCWSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_pszAppName : nullptr;
}

BOOL AfxDllMain(HINSTANCE hInstance, DWORD dwReason) {
  AFX_MODULE_STATE& state = StaticState();
  AFX_MANAGE_STATE(&state);
  CWinApp* app = state.m_pCurrentWinApp;
  // No exception may leave DllMain: the loader is not written for them.
  try {
    if (dwReason == DLL_PROCESS_ATTACH) {
      state.m_bDLL = TRUE;
      state.m_hCurrentInstanceHandle = hInstance;
      state.m_hCurrentResourceHandle = hInstance;
      if (app == nullptr) return TRUE;
      const CStringW path = classlib_internal::ModuleFileName(hInstance);
      state.m_strExeName = CStringW(platform::FileNameWithoutExtension(path.GetView()));
      app->m_hInstance = hInstance;
      app->m_pszExeName = state.m_strExeName.GetString();
      if (app->m_pszAppName == nullptr) app->m_pszAppName = app->m_pszExeName;
      g_instance_started = true;
      return app->InitInstance();
    }
    if (dwReason == DLL_PROCESS_DETACH && app != nullptr && g_instance_started) {
      g_instance_started = false;
      app->ExitInstance();
    }
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return FALSE;
}
