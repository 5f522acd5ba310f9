// A shared library with an application object of its own, for the tests of
// the application object and the module state. InitInstance and
// ExitInstance append a line to the file that CLASSLIB_APP_TRACE names.
#include <algorithm>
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

// String `id` through the module's own state, loaded into a string that held
// "unchanged" before, copied out whole into `out` (room for `size` characters);
// the load's result.
TEST_EXPORT BOOL LoadStringOfModule(UINT id, WCHAR* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CStringW text(u"unchanged");
  const BOOL loaded = text.LoadString(id);
  const int length = text.GetLength() < size ? text.GetLength() : size - 1;
  std::copy_n(text.GetString(), length, out);
  out[length] = 0;
  return loaded;
}
