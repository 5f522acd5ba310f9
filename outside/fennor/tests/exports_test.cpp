// Fennor.so exports exactly its twelve entry points, and a caller that loads
// it by name binds the same calls.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "entry_points.h"
#include "platform/base/last_error.h"
#include "platform/kernel/module.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

using platform::testing::ProgramResult;
using platform::testing::RunProgram;

struct ExportCase {
  const char* name;
  FARPROC address;
};
const ExportCase kExports[] = {
    {"QelXMLDecode", reinterpret_cast<FARPROC>(&QelXMLDecode)},
    {"QelXMLEncode", reinterpret_cast<FARPROC>(&QelXMLEncode)},
    {"QelURLEncode", reinterpret_cast<FARPROC>(&QelURLEncode)},
    {"QelBase64Encode", reinterpret_cast<FARPROC>(&QelBase64Encode)},
    {"QelUTF8ToMBCS", reinterpret_cast<FARPROC>(&QelUTF8ToMBCS)},
    {"QelMBCSToUTF8", reinterpret_cast<FARPROC>(&QelMBCSToUTF8)},
    {"QelPasswordEncryptWithStringA", reinterpret_cast<FARPROC>(&QelPasswordEncryptWithStringA)},
    {"QelPasswordEncryptWithStringW", reinterpret_cast<FARPROC>(&QelPasswordEncryptWithStringW)},
    {"QelPasswordDecryptWithStringW", reinterpret_cast<FARPROC>(&QelPasswordDecryptWithStringW)},
    {"QelPasswordEncryptWithDateA", reinterpret_cast<FARPROC>(&QelPasswordEncryptWithDateA)},
    {"QelPasswordDecryptWithDateA", reinterpret_cast<FARPROC>(&QelPasswordDecryptWithDateA)},
    {"QelCodecFree", reinterpret_cast<FARPROC>(&QelCodecFree)},
};

TEST(FennorExports, LibraryDefinesExactlyItsEntryPoints) {
  platform::testing::TempMachineRoot root;
  const ProgramResult nm = RunProgram({"nm", "-D", "--defined-only", FENNOR_LIBRARY_PATH});
  ASSERT_EQ(nm.exit_code, 0) << nm.errors;
  std::set<std::string> defined;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.rfind(' ');
    if (space == std::string::npos) continue;
    std::string name = line.substr(space + 1);
    defined.insert(name.substr(0, name.find('@')));
  }
  std::set<std::string> expected;
  for (const ExportCase& entry : kExports) expected.insert(entry.name);
  EXPECT_EQ(defined, expected);
}

TEST(FennorExports, LoadedByPathBindsTheSameCalls) {
  platform::testing::TempMachineRoot root;
  const std::string path = FENNOR_LIBRARY_PATH;
  const std::u16string wide_path(path.begin(), path.end());
  HMODULE module = LoadLibraryW(wide_path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  for (const ExportCase& entry : kExports) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(GetProcAddress(module, entry.name), entry.address);
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace fennor::testing
