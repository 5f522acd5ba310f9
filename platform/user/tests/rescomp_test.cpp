// The resource compiler refuses faulty texts with the place of the fault,
// and writes nothing then.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Compiled {
  int exit_code;
  std::string errors;
  bool wrote_source;
};

Compiled Compile(const fs::path& folder, const std::string& text) {
  fs::path input = folder / "module.restext";
  std::ofstream(input, std::ios::binary) << text;
  fs::path output = folder / "module_resources.cpp";
  fs::remove(output);
  auto result = platform::testing::RunProgram({RESCOMP_PROGRAM, output.string(), (folder / "module.d").string(),
                                               input.string()});
  return Compiled{result.exit_code, result.errors, fs::exists(output)};
}

TEST(Rescomp, AGoodTextCompilesAndNamesItsInputs) {
  platform::testing::TempFolder folder;
  Compiled compiled = Compile(folder.path(), "string 1 \"one\"  // a comment\nstring 2 \"two // not a comment\"\n");
  EXPECT_EQ(compiled.exit_code, 0) << compiled.errors;
  EXPECT_TRUE(compiled.wrote_source);
  std::ifstream depfile(folder.path() / "module.d");
  std::string line;
  std::getline(depfile, line);
  EXPECT_NE(line.find("module.restext"), std::string::npos) << line;
}

TEST(Rescomp, FaultsAreRefusedWithTheirLine) {
  struct FaultCase {
    const char* text;
    const char* message;
  };
  constexpr FaultCase kFaults[] = {
      {"strin 1 \"x\"", "module.restext:1: unknown statement \"strin\""},
      {"string 1 \"x\"\nstring 1 \"y\"", "module.restext:2: string 1 is given twice"},
      {"string 70000 \"x\"", "module.restext:1: a string id must be a number from 0 to 65535"},
      {"string 5 \"\"", "module.restext:1: string 5 is empty"},
      {"string 5 \"open", "module.restext:1: a text is not closed"},
      {"string 5 \"bad \\q\"", "module.restext:1: unknown escape \\q"},
      {"string 5 x", "module.restext:1: a string must be a text in quotes"},
      {"\n\ndialog 1 0 0 10 10\n  control 5 Button \"OK\" 0 0 10 10\n", "module.restext:3: \"dialog\" has no \"end\""},
      {"dialog 1 0 0 10 10\n  style WS_CHILD|WS_NOPE\nend", "module.restext:2: style \"WS_NOPE\" must be a number"},
      {"dialog 1 0 0 10 10\n  caption \"a\"\n  caption \"b\"\nend", "module.restext:3: \"caption\" is given twice"},
      {"dialog 1 0 0 10 10\n  control 5 Button \"OK\" 0 0 10\nend",
       "module.restext:2: usage: control ID CLASS TEXT X Y CX CY"},
      {"dialog 1 0 0 10 10\n  control 5 Static #0 0 0 10 10\nend",
       "module.restext:2: a resource number after # must be a number from 1 to 65535"},
      {"bitmap 1 \"missing.bmp\"", "module.restext:1: "},
      {"icon 1 \"module.restext\"", "is no ICO file"},
      {"version\n  filetype VFT_DLL\nend", "module.restext:1: a version block needs \"fileversion\""},
      {"version\n  fileversion 1.2.3\nend", "module.restext:2: a version is four numbers joined by dots"},
      {"version\n  fileversion 1.0.0.0\n  strings 0411\n  end\nend",
       "module.restext:3: a string table is named by eight hexadecimal digits"},
  };
  platform::testing::TempFolder folder;
  for (const FaultCase& fault : kFaults) {
    SCOPED_TRACE(fault.text);
    Compiled compiled = Compile(folder.path(), fault.text);
    EXPECT_EQ(compiled.exit_code, 1);
    EXPECT_NE(compiled.errors.find(fault.message), std::string::npos) << compiled.errors;
    EXPECT_FALSE(compiled.wrote_source);
  }
}

TEST(Rescomp, ABmpItDoesNotTakeIsRefused) {
  platform::testing::TempFolder folder;
  // A 1 x 1 BMP with BI_BITFIELDS compression.
  std::string bmp("BM\0\0\0\0\0\0\0\0\x42\0\0\0", 14);
  std::string header(40, '\0');
  header[0] = 40;
  header[4] = 1;
  header[8] = 1;
  header[12] = 1;
  header[14] = 32;
  header[16] = 3;
  bmp += header + std::string(16, '\0');
  std::ofstream(folder.path() / "fields.bmp", std::ios::binary) << bmp;
  Compiled compiled = Compile(folder.path(), "bitmap 1 \"fields.bmp\"");
  EXPECT_EQ(compiled.exit_code, 1);
  EXPECT_NE(compiled.errors.find("compressed or has bit fields"), std::string::npos) << compiled.errors;
}

}  // namespace
