// A shared library with an application object of its own, for the tests of
// the application object and the module state. InitInstance and
// ExitInstance append a line to the file that CLASSLIB_APP_TRACE names.
#include <cstdio>
#include <cstdlib>

#include "classlib/win_app.h"
#include "platform/base/code_page.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Trace(const char* what) {
  const char* path = std::getenv("CLASSLIB_APP_TRACE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    const CStringA name(AfxGetAppName());
    std::fprintf(file, "%s %s\n", what, name.GetString());
    std::fclose(file);
  }
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(TEST_APP_NAME) {}
  BOOL InitInstance() override {
    Trace("init");
    return TEST_INIT_RESULT;
  }
  int ExitInstance() override {
    Trace("exit");
    return 0;
  }
};

CTestApp theApp;

}  // namespace

TEST_EXPORT LPCWSTR AppNameOfModule() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetApp()->m_pszAppName;
}

TEST_EXPORT LPCWSTR ExeNameOfModule() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetApp()->m_pszExeName;
}

TEST_EXPORT HINSTANCE InstanceOfModule() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetInstanceHandle();
}

TEST_EXPORT HINSTANCE AppInstanceOfModule() { return theApp.m_hInstance; }
