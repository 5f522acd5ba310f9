#include "platform/kernel/module.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/dllmain_log.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"

namespace {

namespace fs = std::filesystem;

// The folder of this test program, where the build puts the test libraries.
fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path FileOf(HMODULE module) {
  std::u16string buffer(4096, u'\0');
  DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(length);
  return platform::ToPath(buffer);
}

std::u16string Wide(const fs::path& path) { return platform::FromPath(path); }

// What a test library's DllMain writes for one call.
std::string DllMainCall(const char* library, DWORD reason, HMODULE module) {
  char line[256];
  norvane_test::FormatDllMainCall(line, sizeof(line), library, reason, module, nullptr);
  return line;
}

// A fresh machine root with a driver folder, and the DllMain record of the
// test libraries pointed into it.
class ModuleSandbox {
 public:
  ModuleSandbox() {
    drivers_ = platform::GetMachineFolder(platform::MachineFolder::kDrivers).value_or(fs::path());
    log_ = root_.path() / "dllmain.log";
    ::setenv(norvane_test::kDllMainLogVariable, log_.c_str(), 1);
  }
  ~ModuleSandbox() { ::unsetenv(norvane_test::kDllMainLogVariable); }

  const fs::path& drivers() const { return drivers_; }
  const fs::path& root() const { return root_.path(); }

  // Copies a built test library into `folder` under `file_name`.
  fs::path Install(const char* built, const fs::path& folder, const std::string& file_name) const {
    fs::create_directories(folder);
    fs::path target = folder / file_name;
    fs::copy_file(ProgramFolder() / built, target, fs::copy_options::overwrite_existing);
    return target;
  }

  std::vector<std::string> DllMainCalls() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  platform::testing::TempMachineRoot root_;
  fs::path drivers_;
  fs::path log_;
};

TEST(LoadLibrary, MapsWindowsFileNamesToTheFilesHere) {
  ModuleSandbox sandbox;
  sandbox.Install("TestAttach.so", sandbox.drivers(), "Plain");
  enum class Where { kProgramFolder, kDrivers };
  struct NameCase {
    const char16_t* name;
    Where where;
    const char* file;
  };
  constexpr NameCase kCases[] = {
      {u"TestAttach.dll", Where::kProgramFolder, "TestAttach.so"},
      {u"TestAttach.DLL", Where::kProgramFolder, "TestAttach.so"},
      {u"TestAttach.Dll", Where::kProgramFolder, "TestAttach.so"},
      {u"TestAttach", Where::kProgramFolder, "TestAttach.so"},
      {u"TestAttach.so", Where::kProgramFolder, "TestAttach.so"},
      {u"Plain.exe", Where::kDrivers, "Plain"},
      {u"Plain.EXE", Where::kDrivers, "Plain"},
      {u"Plain.", Where::kDrivers, "Plain"},
  };
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    HMODULE module = LoadLibraryW(c.name);
    ASSERT_NE(module, nullptr) << GetLastError();
    fs::path folder = c.where == Where::kProgramFolder ? ProgramFolder() : sandbox.drivers();
    EXPECT_EQ(FileOf(module), folder / c.file);
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST(LoadLibrary, SearchesTheCallersFolderBeforeTheDriverFolder) {
  ModuleSandbox sandbox;
  sandbox.Install("TestAttach.so", sandbox.drivers(), "TestAttach.so");
  sandbox.Install("TestAttach.so", sandbox.drivers(), "DriverOnly.so");

  HMODULE beside_caller = LoadLibraryW(u"TestAttach.dll");
  ASSERT_NE(beside_caller, nullptr);
  EXPECT_EQ(FileOf(beside_caller), ProgramFolder() / "TestAttach.so");

  HMODULE in_drivers = LoadLibraryW(u"DriverOnly.dll");
  ASSERT_NE(in_drivers, nullptr);
  EXPECT_EQ(FileOf(in_drivers), sandbox.drivers() / "DriverOnly.so");

  EXPECT_TRUE(FreeLibrary(in_drivers));
  EXPECT_TRUE(FreeLibrary(beside_caller));
}

TEST(LoadLibrary, SearchesTheFolderOfTheLibraryThatCalls) {
  // TestExports calls LoadLibraryW from a folder of its own. Its folder wins
  // over the program's folder, which also holds TestAttach.so.
  ModuleSandbox sandbox;
  fs::path vendor = sandbox.root() / "vendor";
  fs::path loader_file = sandbox.Install("TestExports.so", vendor, "TestExports.so");
  sandbox.Install("TestAttach.so", vendor, "TestAttach.so");
  sandbox.Install("TestAttach.so", sandbox.drivers(), "DriverOnly.so");

  HMODULE loader = LoadLibraryW(Wide(loader_file).c_str());
  ASSERT_NE(loader, nullptr);
  auto load = reinterpret_cast<HMODULE (*)(LPCWSTR)>(GetProcAddress(loader, "TestExportsLoad"));
  ASSERT_NE(load, nullptr);

  HMODULE beside_loader = load(u"TestAttach.dll");
  ASSERT_NE(beside_loader, nullptr);
  EXPECT_EQ(FileOf(beside_loader), vendor / "TestAttach.so");
  HMODULE in_drivers = load(u"DriverOnly.dll");
  ASSERT_NE(in_drivers, nullptr);
  EXPECT_EQ(FileOf(in_drivers), sandbox.drivers() / "DriverOnly.so");

  EXPECT_TRUE(FreeLibrary(in_drivers));
  EXPECT_TRUE(FreeLibrary(beside_loader));
  EXPECT_TRUE(FreeLibrary(loader));
}

TEST(LoadLibrary, ABareNameFindsAModuleAlreadyLoadedWhereverItCameFrom) {
  ModuleSandbox sandbox;
  fs::path in_drivers = sandbox.Install("TestAttach.so", sandbox.drivers(), "TestAttach.so");

  // A path loads exactly that file, although the program's folder has one too.
  HMODULE by_path = LoadLibraryExW(Wide(in_drivers).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(by_path, nullptr);
  EXPECT_EQ(FileOf(by_path), in_drivers);

  // The bare name, in another case, is that module: no second library, no second attach.
  HMODULE by_name = LoadLibraryW(u"testattach.DLL");
  EXPECT_EQ(by_name, by_path);
  EXPECT_EQ(GetModuleHandleW(u"TESTATTACH.dll"), by_path);
  EXPECT_EQ(sandbox.DllMainCalls(), std::vector<std::string>{DllMainCall("TestAttach", DLL_PROCESS_ATTACH, by_path)});

  EXPECT_TRUE(FreeLibrary(by_name));
  EXPECT_TRUE(FreeLibrary(by_path));
}

TEST(LoadLibrary, ReportsFailuresWithTheWindowsCodes) {
  ModuleSandbox sandbox;
  std::ofstream(sandbox.drivers() / "Broken.so") << "this is not a shared library\n";
  std::u16string broken_path = Wide(sandbox.drivers() / "Broken.dll");
  std::u16string missing_path = Wide(sandbox.root() / "nowhere" / "TestAttach.dll");
  std::u16string folder_only = Wide(sandbox.drivers()) + u"/";

  struct FailureCase {
    const char* name;
    LPCWSTR file_name;
    HANDLE file;
    DWORD flags;
    DWORD error;
  };
  const FailureCase kCases[] = {
      {"null name", nullptr, nullptr, 0, ERROR_INVALID_PARAMETER},
      {"empty name", u"", nullptr, 0, ERROR_INVALID_PARAMETER},
      {"file handle given", u"TestAttach.dll", reinterpret_cast<HANDLE>(4), 0, ERROR_INVALID_PARAMETER},
      {"LOAD_LIBRARY_AS_DATAFILE", u"TestAttach.dll", nullptr, 0x00000002, ERROR_INVALID_PARAMETER},
      {"no such library", u"NoSuchLibrary.dll", nullptr, 0, ERROR_MOD_NOT_FOUND},
      {"no such path", missing_path.c_str(), nullptr, 0, ERROR_MOD_NOT_FOUND},
      {"a folder", folder_only.c_str(), nullptr, 0, ERROR_MOD_NOT_FOUND},
      {"not a library, by name", u"Broken.dll", nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {"not a library, by path", broken_path.c_str(), nullptr, 0, ERROR_BAD_EXE_FORMAT},
  };
  for (const FailureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(c.file_name, c.file, c.flags), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }

  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A lead byte of code page 932 without its trail byte cannot be a name.
  EXPECT_EQ(LoadLibraryA("Test\x82.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // A valid kana name converts and is then simply not there.
  EXPECT_EQ(LoadLibraryA("Test\x82\xA0.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE ansi = LoadLibraryA("TestAttach.dll");
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(FileOf(ansi), ProgramFolder() / "TestAttach.so");
  EXPECT_TRUE(FreeLibrary(ansi));
  EXPECT_EQ(sandbox.DllMainCalls().size(), 2u);  // only the ANSI load reached a DllMain
}

TEST(DllMain, AttachesOnTheFirstLoadAndDetachesBeforeTheLastFree) {
  ModuleSandbox sandbox;
  HMODULE first = LoadLibraryW(u"TestAttach.dll");
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadLibraryW(u"TestAttach.dll");
  EXPECT_EQ(second, first);
  const std::vector<std::string> attached = {DllMainCall("TestAttach", DLL_PROCESS_ATTACH, first)};
  EXPECT_EQ(sandbox.DllMainCalls(), attached);

  // GetModuleHandle takes no reference of its own.
  EXPECT_EQ(GetModuleHandleW(u"TestAttach.dll"), first);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(sandbox.DllMainCalls(), attached);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(first, "TestAttachAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(sandbox.DllMainCalls(), (std::vector<std::string>{DllMainCall("TestAttach", DLL_PROCESS_ATTACH, first),
                                                              DllMainCall("TestAttach", DLL_PROCESS_DETACH, first)}));

  // The library is gone, and its handle with it.
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"TestAttach.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(first, "TestAttachAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // A new load is a new first load.
  HMODULE again = LoadLibraryW(u"TestAttach.dll");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(sandbox.DllMainCalls().size(), 3u);
  EXPECT_EQ(sandbox.DllMainCalls().back(), DllMainCall("TestAttach", DLL_PROCESS_ATTACH, again));
  EXPECT_TRUE(FreeLibrary(again));
}

TEST(DllMain, ALibraryThatRefusesToAttachIsUnloadedAndTheLoadFails) {
  ModuleSandbox sandbox;
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"TestRefuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);

  // Refused, then detached, with the same instance both times.
  std::vector<std::string> calls = sandbox.DllMainCalls();
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_TRUE(calls[0].starts_with("TestRefuse attach 0x")) << calls[0];
  std::string instance = calls[0].substr(std::string("TestRefuse attach ").size());
  EXPECT_EQ(calls[1], "TestRefuse detach " + instance);
  EXPECT_EQ(GetModuleHandleW(u"TestRefuse.dll"), nullptr);

  // Each load asks again.
  EXPECT_EQ(LoadLibraryW(u"TestRefuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  EXPECT_EQ(sandbox.DllMainCalls().size(), 4u);
}

TEST(GetProcAddress, FindsTheModulesOwnExportsByNameAndOrdinal) {
  ModuleSandbox sandbox;
  HMODULE exports = LoadLibraryW(u"TestExports.dll");
  ASSERT_NE(exports, nullptr);

  struct ExportCase {
    const char* name;
    LPCSTR proc_name;
    int answer;  // 0: not found
  };
  const ExportCase kCases[] = {
      {"ordinal 1", MAKEINTRESOURCEA(1), 1},
      {"ordinal 7", MAKEINTRESOURCEA(7), 2},
      {"name of ordinal 1", "ExportFirst", 1},
      {"name of ordinal 7", "ExportSecond", 2},
      {"ordinal whose name is not exported", MAKEINTRESOURCEA(9), 0},
      {"ordinal not in the table", MAKEINTRESOURCEA(3), 0},
      {"ordinal 0", MAKEINTRESOURCEA(0), 0},
      {"unknown name", "ExportThird", 0},
      {"empty name", "", 0},
      {"export of a dependency", "LoadLibraryW", 0},
  };
  for (const ExportCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    auto proc = reinterpret_cast<int (*)()>(GetProcAddress(exports, c.proc_name));
    if (c.answer == 0) {
      EXPECT_EQ(proc, nullptr);
      EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    } else {
      ASSERT_NE(proc, nullptr);
      EXPECT_EQ(proc(), c.answer);
    }
  }

  // A library without an ordinal table has no ordinals.
  HMODULE attach = LoadLibraryW(u"TestAttach.dll");
  ASSERT_NE(attach, nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(attach, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  // Not a module: a made-up value, or an address inside a module that is not its base.
  int on_stack = 0;
  for (HMODULE bogus : {reinterpret_cast<HMODULE>(&on_stack), reinterpret_cast<HMODULE>(
                                                                  reinterpret_cast<ULONG_PTR>(exports) + 0x10)}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(bogus, "ExportFirst"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  EXPECT_TRUE(FreeLibrary(attach));
  EXPECT_TRUE(FreeLibrary(exports));
}

TEST(GetModuleHandle, NamesTheProgramAndModulesAlreadyLoaded) {
  ModuleSandbox sandbox;
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(FileOf(program), fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(FileOf(nullptr), FileOf(program));
  EXPECT_EQ(platform::GetModuleOfAddress(reinterpret_cast<const void*>(&ProgramFolder)), program);
  std::u16string program_name = Wide(fs::read_symlink("/proc/self/exe").filename()) + u".exe";
  EXPECT_EQ(GetModuleHandleW(program_name.c_str()), program);

  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"TestExports.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE exports = LoadLibraryW(u"TestExports.dll");
  ASSERT_NE(exports, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"TestExports.dll"), exports);
  EXPECT_EQ(GetModuleHandleW(Wide(ProgramFolder() / "TestExports.dll").c_str()), exports);
  EXPECT_EQ(GetModuleHandleW(Wide(sandbox.drivers() / "TestExports.dll").c_str()), nullptr);

  // A library linked at build time is loaded too, and every address has its module.
  HMODULE platform_module = GetModuleHandleW(u"libplatform.so");
  ASSERT_NE(platform_module, nullptr);
  EXPECT_EQ(FileOf(platform_module).filename(), "libplatform.so");
  EXPECT_EQ(platform::GetModuleOfAddress(reinterpret_cast<const void*>(&LoadLibraryW)), platform_module);
  auto own_module = reinterpret_cast<HMODULE (*)()>(GetProcAddress(exports, "TestExportsOwnModule"));
  ASSERT_NE(own_module, nullptr);
  EXPECT_EQ(own_module(), exports);

  // Memory outside every module belongs to none.
  std::vector<char> heap(64);
  int on_stack = 0;
  for (const void* outside : {static_cast<const void*>(nullptr), static_cast<const void*>(heap.data()),
                              static_cast<const void*>(&on_stack)}) {
    SetLastError(0);
    EXPECT_EQ(platform::GetModuleOfAddress(outside), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  EXPECT_TRUE(FreeLibrary(exports));
}

TEST(GetModuleFileName, TruncatesToTheBufferAsWindowsDoes) {
  ModuleSandbox sandbox;
  HMODULE module = LoadLibraryW(u"TestAttach.dll");
  ASSERT_NE(module, nullptr);
  const std::u16string full = Wide(ProgramFolder() / "TestAttach.so");
  const DWORD n = static_cast<DWORD>(full.size());

  struct SizeCase {
    const char* name;
    DWORD size;
    DWORD result;
    DWORD copied;  // characters before the terminator
    bool short_buffer;
  };
  const SizeCase kCases[] = {
      {"roomy", n + 8, n, n, false},
      {"exact", n + 1, n, n, false},
      {"no room for the terminator", n, n, n - 1, true},
      {"one character", 1, 1, 0, true},
      {"no buffer", 0, 0, 0, true},
  };
  for (const SizeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string buffer(n + 16, u'#');
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), c.size), c.result);
    EXPECT_EQ(GetLastError(), c.short_buffer ? ERROR_INSUFFICIENT_BUFFER : ERROR_ACCESS_DENIED);
    EXPECT_EQ(buffer.substr(0, c.copied), full.substr(0, c.copied));
    if (c.size > 0) {
      EXPECT_EQ(buffer[c.copied], u'\0');
    }
    // Nothing written past the buffer, nor past the terminator.
    EXPECT_EQ(buffer.find_first_not_of(u'#', c.size > 0 ? c.copied + 1 : 0), std::u16string::npos);
  }

  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(nullptr, nullptr, 10), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(FreeLibrary(module));
  WCHAR buffer[8] = {};
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(module, buffer, 8), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(FreeLibrary, RefusesModulesThatHoldNoReference) {
  int on_stack = 0;
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&on_stack)));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // SQLite was linked at build time (by libplatform), not loaded by LoadLibrary.
  // (libplatform itself stands for the system libraries, whose FreeLibrary
  // succeeds: system_libraries_test.cpp.)
  HMODULE linked = GetModuleHandleW(u"libsqlite3.so.0");
  ASSERT_NE(linked, nullptr);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(linked));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The program itself cannot be unloaded; freeing it does nothing.
  EXPECT_TRUE(FreeLibrary(GetModuleHandleW(nullptr)));
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
}

}  // namespace
