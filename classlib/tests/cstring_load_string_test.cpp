// CString::LoadString: a string of the string table that the module state
// names, or of a module given, as MFC reads it.
#include <gtest/gtest.h>

#include "classlib/cstring.h"
#include "classlib/win_app.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "temp_machine_root.h"

namespace {

using LoadStringProc = BOOL (*)(UINT, WCHAR*, int);

class CStringLoadString : public ::testing::Test {
 protected:
  platform::testing::TempMachineRoot root_;
};

TEST_F(CStringLoadString, AProgramReadsItsOwnTable) {
  CString text(u"before");
  EXPECT_TRUE(text.LoadString(1));
  EXPECT_EQ(text, u"the program's string");
  EXPECT_TRUE(text.LoadString(7));
  EXPECT_EQ(text, u"七つ");
  EXPECT_EQ(text.GetLength(), 2);
}

TEST_F(CStringLoadString, AMissingStringLeavesTheTextAsItWas) {
  CString text(u"before");
  EXPECT_FALSE(text.LoadString(2));
  EXPECT_EQ(text, u"before");
  EXPECT_FALSE(text.LoadString(reinterpret_cast<HINSTANCE>(0x1234), 1));
  EXPECT_EQ(text, u"before");
}

TEST_F(CStringLoadString, AModuleReadsItsOwnTableThroughItsState) {
  HMODULE module = LoadLibraryW(platform::FromPath(CLASSLIB_APP_A).c_str());
  ASSERT_NE(module, nullptr);
  auto load = reinterpret_cast<LoadStringProc>(GetProcAddress(module, "LoadStringOfModule"));
  ASSERT_NE(load, nullptr);
  WCHAR text[64] = {};
  EXPECT_TRUE(load(1, text, 64));
  EXPECT_EQ(std::u16string(text), u"the module's string");
  EXPECT_FALSE(load(7, text, 64));
  EXPECT_EQ(std::u16string(text), u"unchanged");

  // From outside, by its handle.
  CString outside;
  EXPECT_TRUE(outside.LoadString(module, 1));
  EXPECT_EQ(outside, u"the module's string");
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
