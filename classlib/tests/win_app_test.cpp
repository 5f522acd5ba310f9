#include "classlib/win_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace {

using NameProc = LPCWSTR (*)();
using InstanceProc = HINSTANCE (*)();

class CWinAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace_ = folder_.path() / "trace.txt";
    ::setenv("CLASSLIB_APP_TRACE", trace_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("CLASSLIB_APP_TRACE"); }

  static HMODULE Load(const char* path) { return LoadLibraryW(platform::FromPath(path).c_str()); }
  template <class Proc>
  static Proc Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(module, name));
  }
  std::string Trace() const {
    std::ifstream in(trace_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
  std::filesystem::path trace_;
};

TEST_F(CWinAppTest, EachModuleHasItsOwnApplicationObject) {
  HMODULE a = Load(CLASSLIB_APP_A);
  HMODULE b = Load(CLASSLIB_APP_B);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::u16string(Bind<NameProc>(a, "AppNameOfModule")()), u"Alder");
  EXPECT_EQ(std::u16string(Bind<NameProc>(b, "AppNameOfModule")()), u"Birch");
  EXPECT_EQ(std::u16string(Bind<NameProc>(a, "ExeNameOfModule")()), u"ClasslibAppA");
  EXPECT_EQ(Bind<InstanceProc>(a, "InstanceOfModule")(), a);
  EXPECT_EQ(Bind<InstanceProc>(a, "AppInstanceOfModule")(), a);
  EXPECT_EQ(Bind<InstanceProc>(b, "InstanceOfModule")(), b);
  // This program's own copy of the library has no application object.
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(Trace(), "init Alder\ninit Birch\nexit Birch\nexit Alder\n");
}

TEST_F(CWinAppTest, RefusedStartUpFailsTheLoadAndStillEndsOnce) {
  EXPECT_EQ(Load(CLASSLIB_APP_REFUSING), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  EXPECT_EQ(Trace(), "init Cedar\nexit Cedar\n");
}

TEST(ModuleStateTest, ManagedStateHoldsForItsBlock) {
  AFX_MODULE_STATE other;
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
  {
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(AfxGetModuleState(), &other);
    {
      AFX_MANAGE_STATE(AfxGetStaticModuleState());
      EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
    }
    EXPECT_EQ(AfxGetModuleState(), &other);
  }
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
}

}  // namespace
