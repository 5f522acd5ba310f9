// Finding a module's resources by its handle, its string table, and what a
// bad name or a gone module gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/user/resource.h"
#include "resource_module.h"

namespace {

using user_test::ResourceModule;

TEST(LoadString, TheModulesStringTable) {
  ResourceModule module;
  ASSERT_NE(module.get(), nullptr);
  struct StringCase {
    UINT id;
    std::u16string_view text;
  };
  constexpr StringCase kStrings[] = {
      {1, u"OK(&O)"},
      {2, u"キャンセル(&C)"},
      {15, u"the last of block 1"},
      {16, u"the first of block 2"},
      {20, u"line\nnext\t\"quoted\" \\ \u00e9"},
      {10010, u"プリンターとの通信でエラーが発生しました。"},
      {10016, u"エラー番号 : %d"},
      {65535, u"the very last"},
  };
  for (const StringCase& string : kStrings) {
    SCOPED_TRACE(string.id);
    char16_t buffer[1000];
    int length = LoadStringW(module.get(), string.id, buffer, 1000);
    EXPECT_EQ(length, static_cast<int>(string.text.size()));
    EXPECT_EQ(std::u16string_view(buffer), string.text);
  }
}

TEST(LoadString, MissingStringsAreEmptyWithTheResourceError) {
  ResourceModule module;
  struct MissingCase {
    UINT id;
    const char* why;
  };
  constexpr MissingCase kMissing[] = {
      {3, "an empty slot of a block that exists"},
      {100, "no block for it"},
      {65534, "an empty slot of the last block"},
  };
  for (const MissingCase& missing : kMissing) {
    SCOPED_TRACE(missing.why);
    char16_t buffer[8] = {u'x'};
    SetLastError(0);
    EXPECT_EQ(LoadStringW(module.get(), missing.id, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  }
}

TEST(LoadString, TruncatesToTheBuffer) {
  ResourceModule module;
  char16_t buffer[5];
  EXPECT_EQ(LoadStringW(module.get(), 1, buffer, 5), 4);
  EXPECT_EQ(std::u16string_view(buffer), u"OK(&");
  EXPECT_EQ(LoadStringW(module.get(), 1, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
  SetLastError(0);
  EXPECT_EQ(LoadStringW(module.get(), 1, nullptr, 5), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LoadString, LengthOnlyFormGivesAPointerIntoTheResource) {
  ResourceModule module;
  LPCWSTR text = nullptr;
  int length = LoadStringW(module.get(), 10016, reinterpret_cast<LPWSTR>(&text), 0);
  ASSERT_EQ(length, 10);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string_view(text, 10), u"エラー番号 : %d");
  // The same units a second time: the pointer is into the module, not a copy.
  LPCWSTR again = nullptr;
  LoadStringW(module.get(), 10016, reinterpret_cast<LPWSTR>(&again), 0);
  EXPECT_EQ(again, text);
}

TEST(LoadString, TheMainProgramsOwnTable) {
  char16_t buffer[64];
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 64), 24);
  EXPECT_EQ(std::u16string_view(buffer), u"the program's own string");
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 1, buffer, 64), 24);
}

TEST(FindResource, NamesTypesAndErrors) {
  ResourceModule module;
  HRSRC dialog = FindResourceW(module.get(), MAKEINTRESOURCEW(2000), RT_DIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FindResourceW(module.get(), u"#2000", RT_DIALOG), dialog) << "\"#n\" names the number n";
  EXPECT_EQ(FindResourceW(module.get(), u"#2000", u"#5"), dialog);
  HRSRC named = FindResourceW(module.get(), u"aboutbox", RT_DIALOG);
  EXPECT_NE(named, nullptr) << "text names are matched without regard to case";

  DWORD size = SizeofResource(module.get(), dialog);
  EXPECT_GT(size, 100u);
  HGLOBAL loaded = LoadResource(module.get(), dialog);
  ASSERT_NE(loaded, nullptr);
  const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
  EXPECT_EQ(bytes[2], 0xFF) << "DLGTEMPLATEEX's signature";
  EXPECT_FALSE(FreeResource(loaded));

  struct ErrorCase {
    const char* why;
    HMODULE module;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  const ErrorCase kErrors[] = {
      {"no such dialog", module.get(), MAKEINTRESOURCEW(9999), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no such text name", module.get(), u"NOBOX", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a malformed number name", module.get(), u"#20x0", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a type the module lacks", nullptr, MAKEINTRESOURCEW(2000), RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"a module without resources", platform::GetModuleOfAddress(reinterpret_cast<const void*>(&LoadStringW)),
       MAKEINTRESOURCEW(1), RT_STRING, ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const ErrorCase& error : kErrors) {
    SCOPED_TRACE(error.why);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(error.module, error.name, error.type), nullptr);
    EXPECT_EQ(GetLastError(), error.error);
  }

  HRSRC made_up = reinterpret_cast<HRSRC>(&size);
  SetLastError(0);
  EXPECT_EQ(SizeofResource(module.get(), made_up), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(LoadResource(module.get(), made_up), nullptr);
}

TEST(FindResource, AnUnloadedModulesResourcesAreGoneAndComeBackWithIt) {
  HMODULE first = nullptr;
  {
    ResourceModule module;
    first = module.get();
    ASSERT_NE(FindResourceW(first, MAKEINTRESOURCEW(2000), RT_DIALOG), nullptr);
  }
  SetLastError(0);
  EXPECT_EQ(FindResourceW(first, MAKEINTRESOURCEW(2000), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  ResourceModule again;
  EXPECT_NE(FindResourceW(again.get(), MAKEINTRESOURCEW(2000), RT_DIALOG), nullptr);
  char16_t buffer[16];
  EXPECT_EQ(LoadStringW(again.get(), 1, buffer, 16), 6);
}

TEST(FindResource, TheHandleIsTheOneLoadLibraryGave) {
  ResourceModule module;
  auto own = reinterpret_cast<HMODULE (*)()>(GetProcAddress(module.get(), "TestResourcesOwnModule"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own(), module.get());
}

}  // namespace
