// Jaskel.so exports exactly its nine calls and its ordinal table, and the
// table's ordinals reach the same calls as their names.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "jaskel/jaskel.h"
#include "platform/base/last_error.h"
#include "platform/kernel/module.h"
#include "run_program.h"

namespace jaskel::testing {
namespace {

using platform::testing::ProgramResult;
using platform::testing::RunProgram;

struct ExportCase {
  WORD ordinal;
  const char* name;
  FARPROC address;
};
const ExportCase kExports[] = {
    {2, "TiffEncodeInit", reinterpret_cast<FARPROC>(&TiffEncodeInit)},
    {3, "TiffEncodeOut", reinterpret_cast<FARPROC>(&TiffEncodeOut)},
    {4, "TiffEncodeFree", reinterpret_cast<FARPROC>(&TiffEncodeFree)},
    {5, "FaxEncodeInit", reinterpret_cast<FARPROC>(&FaxEncodeInit)},
    {6, "FaxEncodeOut", reinterpret_cast<FARPROC>(&FaxEncodeOut)},
    {7, "FaxEncodeFree", reinterpret_cast<FARPROC>(&FaxEncodeFree)},
    {8, "RotateInit", reinterpret_cast<FARPROC>(&RotateInit)},
    {9, "RotateOut", reinterpret_cast<FARPROC>(&RotateOut)},
    {10, "LeftRotateOut", reinterpret_cast<FARPROC>(&LeftRotateOut)},
};

std::u16string Utf16Path(const char* path) { return std::u16string(path, path + std::char_traits<char>::length(path)); }

// nm lists the dynamic symbols the library defines: exactly the export list.
TEST(JaskelExports, LibraryDefinesExactlyItsExports) {
  const ProgramResult nm = RunProgram({"/usr/bin/nm", "-D", "--defined-only", JASKEL_LIBRARY_PATH});
  ASSERT_EQ(nm.exit_code, 0) << nm.errors;
  std::set<std::string> defined;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    // "<address> <type> <name>[@version]"
    const std::size_t space = line.rfind(' ');
    if (space == std::string::npos) continue;
    std::string name = line.substr(space + 1);
    name = name.substr(0, name.find('@'));
    defined.insert(name);
  }
  std::set<std::string> expected = {"NorvaneOrdinals"};
  for (const ExportCase& entry : kExports) expected.insert(entry.name);
  EXPECT_EQ(defined, expected);
}

TEST(JaskelExports, OrdinalsReachTheCallsTheirNamesDo) {
  const std::u16string path = Utf16Path(JASKEL_LIBRARY_PATH);
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  for (const ExportCase& entry : kExports) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(GetProcAddress(module, entry.name), entry.address);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(entry.ordinal)), entry.address);
  }
  constexpr WORD kUnlisted[] = {1, 11};
  for (const WORD ordinal : kUnlisted) {
    SCOPED_TRACE("ordinal " + std::to_string(ordinal));
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
}  // namespace jaskel::testing
