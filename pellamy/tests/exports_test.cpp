// The library's surface: exactly its 30 exports (with DllMain and the
// ordinal table), each ordinal reaching its name, and the table getters'
// size rules.
#include <array>
#include <cstring>
#include <set>
#include <sstream>

#include "pellamy_fixture.h"
#include "platform/base/last_error.h"
#include "run_program.h"

namespace pellamy::testing {
namespace {

// Entry i belongs to ordinal i + 1; OrdinalsOneToThirtyReachTheirNames indexes with ordinal - 1.
constexpr const char* kExportsByOrdinal[] = {
    "GetAuthenticateAPIA", "GetAuthenticateAPIW", "GetAuthenticationUserInfoA", "GetAuthenticationUserInfoW",
    "SetAuthenticationUserInfoA", "SetAuthenticationUserInfoW", "GetUserInfoListFromPrinterNameA",
    "GetUserInfoListFromPrinterNameW", "GetUserInfoListFromIPAddressA", "GetUserInfoListFromIPAddressW",
    "ReleaseUserInfoListA", "ReleaseUserInfoListW", "OpenAuthenticationDialogA", "OpenAuthenticationDialogW",
    "GetUserPasswordA", "GetUserPasswordW", "IsSupportedPrinterA", "IsSupportedPrinterW", "GetPrinterAddressA",
    "GetPrinterAddressW", "DeleteAuthenticationUserInfoA", "DeleteAuthenticationUserInfoW",
    "GetAuthenticationUserOptionFlagsA", "GetAuthenticationUserOptionFlagsW", "IsSupportedPrinterExA",
    "IsSupportedPrinterExW", "OpenAuthenticationDialogExA", "OpenAuthenticationDialogExW",
    "GetRecentTransferSettingA", "GetRecentTransferSettingW",
};

// The slots of the table, by export name without its A or W.
constexpr const char* kSlots[] = {
    "GetAuthenticationUserInfo",  "SetAuthenticationUserInfo", "GetUserInfoListFromPrinterName",
    "GetUserInfoListFromIPAddress", "ReleaseUserInfoList",     "OpenAuthenticationDialog",
    "GetUserPassword",            "IsSupportedPrinter",        "GetPrinterAddress",
    "DeleteAuthenticationUserInfo", "GetAuthenticationUserOptionFlags", "GetRecentTransferSetting",
};

using ExportsTest = PellamyTest;

TEST_F(ExportsTest, TheLibraryDefinesExactlyItsExports) {
  // Each line's last space-separated field is the symbol. Any "@" suffix is cut; for example,
  // "00012340 T GetUserPasswordW" yields "GetUserPasswordW".
  const auto nm = platform::testing::RunProgram({"/usr/bin/nm", "-D", "--defined-only", PELLAMY_LIBRARY});
  ASSERT_EQ(nm.exit_code, 0) << nm.errors;
  std::set<std::string> defined;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.rfind(' ');
    if (space != std::string::npos) defined.insert(line.substr(space + 1, line.find('@') - space - 1));
  }
  // Set equality, so any extra or missing defined symbol fails.
  std::set<std::string> expected = {"DllMain", "NorvaneOrdinals"};
  expected.insert(std::begin(kExportsByOrdinal), std::end(kExportsByOrdinal));
  EXPECT_EQ(defined, expected);
}

TEST_F(ExportsTest, OrdinalsOneToThirtyReachTheirNames) {
  LoadPellamy();
  for (WORD ordinal = 1; ordinal <= 30; ++ordinal) {
    SCOPED_TRACE(kExportsByOrdinal[ordinal - 1]);
    FARPROC by_name = GetProcAddress(module_, kExportsByOrdinal[ordinal - 1]);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)), by_name);
  }
  // No ordinal past the thirtieth resolves.
  EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(31)), nullptr);
}

struct TableCase {
  int size;  // -1: a null table
  BOOL result;
  // How many leading slots must hold the export addresses, in kSlots order.
  int slots_filled;
};
// Each slot takes 8 bytes. 96 fills all twelve, 104 adds one zeroed slot, and 8 and 16 give one
// and two slots. Sizes 0 and 4 are below one slot and 12 is not a multiple of 8, so all three
// fail. -1 passes a null table with size 96.
constexpr TableCase kTableCases[] = {
    {96, TRUE, 12}, {104, TRUE, 12}, {8, TRUE, 1}, {16, TRUE, 2},
    {0, FALSE, 0},  {4, FALSE, 0},   {12, FALSE, 0}, {-1, FALSE, 0},
};

TEST_F(ExportsTest, TheTableGettersFillWholeSlotsInsideTheSize) {
  LoadPellamy();
  for (const char* set : {"A", "W"}) {
    auto get_table = Export<PFN_GetAuthenticateAPI>((std::string("GetAuthenticateAPI") + set).c_str());
    ASSERT_NE(get_table, nullptr);
    for (const TableCase& c : kTableCases) {
      SCOPED_TRACE(std::string(set) + " size " + std::to_string(c.size));
      std::array<void*, 16> table;
      // A mark that neither a zeroed slot nor an export address would hold, so untouched slots can
      // be told apart.
      table.fill(reinterpret_cast<void*>(0x5A5A));
      SetLastError(77);
      const BOOL result = get_table(c.size < 0 ? nullptr : table.data(), c.size < 0 ? 96 : c.size);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(GetLastError(), 77u) << "the getters set no error";
      for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        if (k < c.slots_filled) {
          EXPECT_EQ(table[k], reinterpret_cast<void*>(GetProcAddress(module_, (std::string(kSlots[k]) + set).c_str())));
        } else if (c.result && k * 8 < c.size) {
          EXPECT_EQ(table[k], nullptr) << "a slot past the twelfth is zero";
        } else {
          EXPECT_EQ(table[k], reinterpret_cast<void*>(0x5A5A)) << "nothing is written past the size";
        }
      }
    }
  }
}

}  // namespace
}  // namespace pellamy::testing
