// The start of a program written on the class library (win_app.h).
#include "classlib/exceptions.h"
#include "classlib/win_app.h"
#include "classlib/wnd.h"
#include "module_file_name.h"
#include "platform/base/path.h"
#include "platform/kernel/module.h"
#include "platform/user/message_queue.h"

int AfxWinMain() {
  AFX_MODULE_STATE& state = *AfxGetStaticModuleState();
  CWinApp* app = state.m_pCurrentWinApp;
  if (app == nullptr) return 1;
  try {
    HINSTANCE program = GetModuleHandleW(nullptr);
    state.m_hCurrentInstanceHandle = program;
    state.m_hCurrentResourceHandle = program;
    state.m_strExeName = CStringW(platform::FileNameWithoutExtension(classlib_internal::ModuleFileName(program).GetView()));
    app->m_hInstance = program;
    app->m_pszExeName = state.m_strExeName.GetString();
    if (app->m_pszAppName == nullptr) app->m_pszAppName = app->m_pszExeName;
    if (app->InitInstance()) {
      MSG msg{};
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (CWnd::WalkPreTranslateTree(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    return app->ExitInstance();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return 1;
}
