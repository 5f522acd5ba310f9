// CSorvaldApp: the library's application object. It does nothing beyond the
// framework's start-up; the library keeps no log, settings or threads.
#include "classlib/win_app.h"

class CSorvaldApp : public CWinApp {
 public:
  CSorvaldApp() = default;
  BOOL InitInstance() override { return CWinApp::InitInstance(); }
};

CSorvaldApp theApp;
