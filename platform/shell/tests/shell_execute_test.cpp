#include "platform/shell/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/process.h"
#include "temp_machine_root.h"

namespace {

namespace fs = std::filesystem;

// A program that writes its working folder and its arguments, one per line
// in brackets, to <its own path>.record, renaming the record into place so
// that a reader never sees half of it. It runs detached, so the test waits
// for the record to appear.
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "record=\"$0.record\"\n"
    "{ pwd -P; for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done; } > \"$record.part\" &&\n"
    "  mv \"$record.part\" \"$record\"\n";

void WriteFile(const fs::path& path, const std::string& content, fs::perms mode) {
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, mode);
}

// The record's lines once it is there; nullopt when it has not appeared
// within a generous bound (the program is then taken not to have run).
std::optional<std::vector<std::string>> AwaitRecord(const fs::path& program) {
  const fs::path record = program.string() + ".record";
  for (int attempt = 0; attempt < 3000 && !fs::exists(record); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(record);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

INT_PTR Result(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }

std::u16string Wide(const fs::path& path) { return platform::FromPath(path); }

enum class Where { kAbsolute, kDriverFolder };

struct StartCase {
  const char* name;
  Where where;
  const char16_t* file;        // the file name passed (for kAbsolute: below the root)
  const char16_t* verb;
  const char16_t* parameters;
  bool in_root_folder;         // lpDirectory: the machine root, else none
  std::vector<std::string> arguments;
};

TEST(ShellExecute, StartsAProgramWithItsParametersSplitAsCommandLineToArgvW) {
  const StartCase kCases[] = {
      {"absolute path, no verb", Where::kAbsolute, u"tools/recorder", nullptr, u"one two", false, {"[one]", "[two]"}},
      {"quotes and backslashes", Where::kAbsolute, u"tools/recorder", u"open", u"\"two words\" a\\\"b \"\" c\\\\d",
       false, {"[two words]", "[a\"b]", "[]", "[c\\\\d]"}},
      {"no shell reads the parameters", Where::kAbsolute, u"tools/recorder", u"Open", u"; rm -rf x | $(id) `id` > f",
       false, {"[;]", "[rm]", "[-rf]", "[x]", "[|]", "[$(id)]", "[`id`]", "[>]", "[f]"}},
      {"driver folder, with .exe, working folder", Where::kDriverFolder, u"Recorder.exe", u"OPEN", nullptr, true, {}},
      {"driver folder, bare name, blanks around", Where::kDriverFolder, u"Recorder", nullptr, u"  spaced   out  ", true,
       {"[spaced]", "[out]"}},
  };
  for (const StartCase& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    const fs::path drivers = *platform::GetMachineFolder(platform::MachineFolder::kDrivers);
    fs::path program;
    std::u16string file;
    if (c.where == Where::kAbsolute) {
      program = root.path() / platform::ToPath(c.file);
      fs::create_directories(program.parent_path());
      file = Wide(program);
    } else {
      program = drivers / "Recorder";
      file = c.file;
    }
    WriteFile(program, kRecorder, fs::perms::owner_all);
    const std::u16string directory = Wide(root.path());

    SetLastError(ERROR_SUCCESS);
    HINSTANCE result = ShellExecuteW(nullptr, c.verb, file.c_str(), c.parameters,
                                     c.in_root_folder ? directory.c_str() : nullptr, SW_HIDE);
    ASSERT_GT(Result(result), 32) << GetLastError();

    std::optional<std::vector<std::string>> record = AwaitRecord(program);
    ASSERT_TRUE(record.has_value()) << "the program did not run";
    ASSERT_FALSE(record->empty());
    const fs::path expected_folder = c.in_root_folder ? root.path() : fs::current_path();
    EXPECT_EQ(fs::path(record->front()), fs::canonical(expected_folder));
    EXPECT_EQ(std::vector<std::string>(record->begin() + 1, record->end()), c.arguments);
  }
  // Started detached: none of them is, or was left as, a child of this process.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ShellExecute, StartsASystemProgram) {
  platform::testing::TempMachineRoot root;
  EXPECT_GT(Result(ShellExecuteW(nullptr, nullptr, u"/bin/true", nullptr, nullptr, SW_SHOWNORMAL)), 32);
  EXPECT_GT(Result(ShellExecuteW(nullptr, u"open", u"/bin/true", u"--ignored", nullptr, SW_HIDE)), 32);
}

// What each kind of refusal is made of, below the machine root.
enum class Setup {
  kNothing,           // no file at all
  kRecorder,          // tools/recorder, a runnable program
  kScriptNotExecutable,
  kDocument,
  kExecutableDocument,
  kBrokenProgram,     // an ELF header and nothing after it, executable
};

struct RefusalCase {
  const char* name;
  Setup setup;
  const char16_t* file;  // "@/x" is <root>/x; anything else is passed as it is
  const char16_t* verb;
  const char16_t* directory;  // "@/x" as above; null for none
  INT_PTR result;
  DWORD error;
};

constexpr RefusalCase kRefusals[] = {
    {"a missing file in the driver folder", Setup::kNothing, u"NoSuchProgram.exe", nullptr, nullptr, SE_ERR_FNF,
     ERROR_FILE_NOT_FOUND},
    {"a missing absolute file", Setup::kNothing, u"@/missing", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    {"a missing folder on the way", Setup::kNothing, u"@/no/such/folder/program", nullptr, nullptr, SE_ERR_PNF,
     ERROR_PATH_NOT_FOUND},
    {"a relative path with a folder", Setup::kRecorder, u"tools/recorder", nullptr, nullptr, SE_ERR_FNF,
     ERROR_FILE_NOT_FOUND},
    {"an empty name", Setup::kNothing, u"", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    {"a null name", Setup::kNothing, nullptr, nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    {"a script that may not be run", Setup::kScriptNotExecutable, u"@/tools/recorder", nullptr, nullptr,
     SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED},
    {"a document", Setup::kDocument, u"@/tools/recorder", u"open", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    {"a document with the execute bit", Setup::kExecutableDocument, u"@/tools/recorder", nullptr, nullptr,
     SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    {"a folder", Setup::kNothing, u"@/drivers", nullptr, nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    {"the verb print", Setup::kRecorder, u"@/tools/recorder", u"print", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    {"the verb runas", Setup::kRecorder, u"@/tools/recorder", u"runas", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    {"an empty verb", Setup::kRecorder, u"@/tools/recorder", u"", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    {"a program the system cannot run", Setup::kBrokenProgram, u"@/tools/recorder", nullptr, nullptr,
     ERROR_BAD_FORMAT, ERROR_BAD_EXE_FORMAT},
    {"a working folder that is missing", Setup::kRecorder, u"@/tools/recorder", nullptr, u"@/nowhere", SE_ERR_PNF,
     ERROR_DIRECTORY},
};

std::u16string Resolve(const platform::testing::TempMachineRoot& root, std::u16string_view text) {
  if (text.starts_with(u"@/")) return Wide(root.path() / platform::ToPath(text.substr(2)));
  return std::u16string(text);
}

TEST(ShellExecute, RefusalsGiveTheirCodes) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    platform::GetMachineFolder(platform::MachineFolder::kDrivers);
    const fs::path program = root.path() / "tools" / "recorder";
    fs::create_directories(program.parent_path());
    switch (c.setup) {
      case Setup::kNothing: break;
      case Setup::kRecorder: WriteFile(program, kRecorder, fs::perms::owner_all); break;
      case Setup::kScriptNotExecutable:
        WriteFile(program, kRecorder, fs::perms::owner_read | fs::perms::owner_write);
        break;
      case Setup::kDocument:
        WriteFile(program, "Dear reader,\n", fs::perms::owner_read | fs::perms::owner_write);
        break;
      case Setup::kExecutableDocument: WriteFile(program, "echo not a script\n", fs::perms::owner_all); break;
      case Setup::kBrokenProgram:
        WriteFile(program, std::string("\x7F" "ELF", 4) + std::string(60, '\0'), fs::perms::owner_all);
        break;
    }
    // A relative path would be found from the current folder: make it point
    // at the real program, so that only the rule refuses it.
    const fs::path previous_folder = fs::current_path();
    fs::current_path(root.path());

    std::optional<std::u16string> file;
    if (c.file) file = Resolve(root, c.file);
    std::optional<std::u16string> directory;
    if (c.directory) directory = Resolve(root, c.directory);
    SetLastError(ERROR_SUCCESS);
    HINSTANCE result = ShellExecuteW(nullptr, c.verb, file ? file->c_str() : nullptr, u"argument",
                                     directory ? directory->c_str() : nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(Result(result), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    fs::current_path(previous_folder);
  }
}

}  // namespace
