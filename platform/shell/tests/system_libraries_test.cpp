// The Windows system library names stand for the layer itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/code_page.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/shell/os_version.h"
#include "temp_machine_root.h"

namespace {

HMODULE Layer() { return platform::GetModuleOfAddress(reinterpret_cast<const void*>(&GetSystemWow64DirectoryW)); }

constexpr const char16_t* kSystemNames[] = {
    u"kernel32.dll", u"KERNEL32.DLL", u"Kernel32",     u"advapi32.dll", u"ADVAPI32.DLL", u"AdvApi32",
    u"spoolss.dll",  u"SPOOLSS",      u"winspool.drv", u"WINSPOOL.DRV", u"winspool",     u"user32.dll",
    u"USER32",       u"gdi32.dll",    u"Gdi32.Dll",    u"ole32.dll",    u"OLE32",        u"shell32.dll",
    u"Shell32.DLL",
};

TEST(SystemLibraries, EveryNameGivesTheLayersOwnModule) {
  platform::testing::TempMachineRoot root;
  const HMODULE layer = Layer();
  ASSERT_NE(layer, nullptr);
  for (const char16_t* name : kSystemNames) {
    const std::string narrow = platform::Utf16ToUtf8(name);
    SCOPED_TRACE(narrow);
    EXPECT_EQ(LoadLibraryW(name), layer);
    EXPECT_EQ(LoadLibraryExW(name, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), layer);
    EXPECT_EQ(LoadLibraryA(narrow.c_str()), layer);
    EXPECT_EQ(GetModuleHandleW(name), layer);
  }
  WCHAR path[4096];
  DWORD length = GetModuleFileNameW(LoadLibraryW(u"kernel32.dll"), path, 4096);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(platform::ToPath(std::u16string_view(path, length)).filename(), "libplatform.so");
}

TEST(SystemLibraries, GetProcAddressFindsTheLayersExports) {
  platform::testing::TempMachineRoot root;
  HMODULE advapi = LoadLibraryW(u"ADVAPI32.DLL");
  ASSERT_NE(advapi, nullptr);
  EXPECT_EQ(GetProcAddress(advapi, "RegOpenKeyExW"), reinterpret_cast<FARPROC>(&RegOpenKeyExW));

  HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
  auto wow64 = reinterpret_cast<UINT(WINAPI*)(LPWSTR, UINT)>(GetProcAddress(kernel, "GetSystemWow64DirectoryW"));
  ASSERT_NE(wow64, nullptr);
  WCHAR folder[4096];
  UINT length = wow64(folder, 4096);
  EXPECT_EQ(std::u16string(folder, length), platform::FromPath(root.path() / "SysWOW64"));

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetProcAddress(kernel, "NorvaneNoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(SystemLibraries, FreeLibraryOfTheLayerIsHarmless) {
  platform::testing::TempMachineRoot root;
  HMODULE kernel = LoadLibraryW(u"kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  // More frees than loads: the layer stays, and so do its exports.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_EQ(GetModuleHandleW(u"kernel32.dll"), kernel);
  EXPECT_EQ(GetProcAddress(kernel, "GetSystemWow64DirectoryW"), reinterpret_cast<FARPROC>(&GetSystemWow64DirectoryW));
  EXPECT_EQ(LoadLibraryW(u"gdi32.dll"), kernel);
}

TEST(SystemLibraries, OtherNamesAreFilesAsBefore) {
  // None of these files exists, so each is looked for and not found; none is
  // taken for a system library.
  platform::testing::TempMachineRoot root;
  constexpr const char16_t* kOtherNames[] = {
      u"/usr/lib/kernel32.dll", u"sub/advapi32.dll", u"./kernel32.dll", u"kernel32.so",  u"kernel32.",
      u"kernel32.drv",          u"winspool.dll",     u"kernel",         u"kernel32x.dll", u"xkernel32.dll",
      u"kernel32.dll ",         u"ole32.dll.dll",
  };
  for (const char16_t* name : kOtherNames) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleHandleW(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
}

}  // namespace
