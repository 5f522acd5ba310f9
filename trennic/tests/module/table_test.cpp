// The operation table as GetHTTPXML hands it out, and the library's exports.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <sstream>

#include "loaded_library.h"
#include "platform/base/last_error.h"
#include "platform/kernel/module.h"
#include "run_program.h"

namespace trennic::testing {
namespace {

constexpr std::size_t kSlots = 56;
static_assert(sizeof(HTTPXMLAPI) == kSlots * sizeof(void*));

// The table's slots as addresses, in slot order.
std::array<std::uintptr_t, kSlots> SlotsOf(const HTTPXMLAPI& table) {
  std::array<std::uintptr_t, kSlots> slots{};
  std::memcpy(slots.data(), &table, sizeof(table));
  return slots;
}

class TableTest : public LoadedTrennicTest {};

TEST_F(TableTest, EverySlotOfAFullTableIsAnOperation) {
  const auto slots = SlotsOf(api_);
  for (std::size_t k = 0; k < kSlots; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(slots[k], 0u);
  }
  EXPECT_EQ(api_.ObjDelete, api_.ObjDeleteNet);
  // Every other slot is an operation of its own.
  std::set<std::uintptr_t> distinct(slots.begin(), slots.end());
  EXPECT_EQ(distinct.size(), kSlots - 1);
}

struct SizeCase {
  DWORD size;
  BOOL result;
  std::size_t slots_written;
};
constexpr SizeCase kSizeCases[] = {
    {0, TRUE, 0},  {7, TRUE, 0},  {8, TRUE, 1},    {15, TRUE, 1},
    {447, TRUE, 55}, {448, TRUE, 56}, {456, FALSE, 56}, {0x7FFFFFFF, FALSE, 56},
};

TEST_F(TableTest, ASmallerTableGetsTheSlotsThatFitALargerOneAllAndFalse) {
  auto get = reinterpret_cast<GETHTTPXMLPROC>(GetProcAddress(module_, "GetHTTPXML"));
  ASSERT_NE(get, nullptr);
  const auto full = SlotsOf(api_);
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.size);
    // The caller's memory reaches beyond the table: what lies behind it and
    // the slots that do not fit stay as they were.
    std::array<std::uintptr_t, kSlots + 2> memory;
    memory.fill(0xA5A5A5A5A5A5A5A5u);
    EXPECT_EQ(get(reinterpret_cast<HTTPXMLAPI*>(memory.data()), c.size), c.result);
    for (std::size_t k = 0; k < memory.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(memory[k], k < c.slots_written ? full[k] : 0xA5A5A5A5A5A5A5A5u);
    }
  }
  EXPECT_FALSE(get(nullptr, sizeof(HTTPXMLAPI)));
}

TEST_F(TableTest, OrdinalKPlusTwoIsSlotK) {
  const auto slots = SlotsOf(api_);
  for (std::size_t k = 0; k < kSlots; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(GetProcAddress(module_, MAKEINTRESOURCEA(k + 2))), slots[k]);
  }
  EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(1)), GetProcAddress(module_, "GetHTTPXML"));
  for (const WORD ordinal : {0, 58}) {
    SCOPED_TRACE(ordinal);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
}

// nm lists the dynamic symbols the library defines: GetHTTPXML, the
// operations the ordinal table names, the table and DllMain, nothing else.
TEST(TrennicExports, TheLibraryDefinesExactlyItsExports) {
  const platform::testing::ProgramResult nm =
      platform::testing::RunProgram({"/usr/bin/nm", "-D", "--defined-only", TRENNIC_LIBRARY});
  ASSERT_EQ(nm.exit_code, 0) << nm.errors;
  std::set<std::string> defined;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.rfind(' ');
    if (space == std::string::npos) continue;
    std::string name = line.substr(space + 1);
    defined.insert(name.substr(0, name.find('@')));
  }
  const std::set<std::string> expected = {
      "DllMain",           "GetHTTPXML",        "NorvaneOrdinals",     "CmdCreate",          "ObjDelete",
      "CmdReset",          "CmdGetLastError",   "CmdGetRequestLength", "CmdBuildXml",        "CmdPrepareBody",
      "CmdPrepareUsb",     "CmdCloseBody",      "CmdReadBody",         "CmdParse",           "CmdSetDataFile",
      "CmdSetDataRange",   "CmdAddFormField",   "CmdBeginElement",     "CmdEndElement",      "CmdAddElement",
      "CmdAddIntElement",  "CmdAddHexElement",  "CmdFindFirst",        "CmdFindNext",        "NodeGetParent",
      "NodeGetChild",      "NodeGetChildCount", "NodeGetTag",          "NodeSetText",        "NodeGetText",
      "NodeGetInt",        "NodeGetHex",        "NodeSetAttributes",   "NodeGetAttributes",  "NodeSetEncrypt",
      "CmdSetUserValue",   "CmdGetUserValue",   "SocketInit",          "NetCreate",          "NetGetLastError",
      "NetReset",          "NetGetToFile",      "NetPostXml",          "NetOpenSession",     "NetCloseSession",
      "NetSendRequest",    "NetRead",           "NetReceiveXml",       "NetReceiveToFile",   "NetGetStatus",
      "NetGetContentType", "NetGetContentLength", "NetSetUserAgent",   "NetSetCredentials",  "NetSetTimeouts",
      "NetSetAccessType",  "NetSetSecure",      "NetSetProgress"};
  EXPECT_EQ(defined, expected);
}

TEST_F(TableTest, NullHandlesGetTheNeutralAnswers) {
  BYTE buffer[16] = {};
  DWORD count = 77;
  int number = 77;
  DWORD hex = 77;

  EXPECT_EQ(api_.CmdGetLastError(nullptr), 6u);
  EXPECT_EQ(api_.NetGetLastError(nullptr), 6u);
  EXPECT_EQ(api_.CmdGetRequestLength(nullptr), 0u);
  EXPECT_FALSE(api_.CmdBuildXml(nullptr));
  EXPECT_FALSE(api_.CmdPrepareBody(nullptr));
  EXPECT_FALSE(api_.CmdPrepareUsb(nullptr, QEL_METHOD_POST, "/x", FALSE));
  EXPECT_FALSE(api_.CmdReadBody(nullptr, buffer, sizeof(buffer), &count));
  EXPECT_FALSE(api_.CmdParse(nullptr, buffer, sizeof(buffer)));
  EXPECT_EQ(api_.CmdBeginElement(nullptr, 0), nullptr);
  EXPECT_EQ(api_.CmdEndElement(nullptr), nullptr);
  EXPECT_EQ(api_.CmdAddElement(nullptr, 0, "x"), nullptr);
  EXPECT_EQ(api_.CmdAddIntElement(nullptr, 0, 1), nullptr);
  EXPECT_EQ(api_.CmdAddHexElement(nullptr, 0, 1, 0), nullptr);
  EXPECT_EQ(api_.CmdFindFirst(nullptr, 0), nullptr);
  EXPECT_EQ(api_.CmdFindNext(nullptr, 0), nullptr);
  EXPECT_EQ(api_.CmdGetUserValue(nullptr), 0);
  EXPECT_EQ(api_.NodeGetParent(nullptr), nullptr);
  EXPECT_EQ(api_.NodeGetChild(nullptr, 0), nullptr);
  EXPECT_EQ(api_.NodeGetChildCount(nullptr), 0);
  EXPECT_EQ(api_.NodeGetTag(nullptr), -1);
  EXPECT_EQ(api_.NodeGetText(nullptr), nullptr);
  EXPECT_FALSE(api_.NodeGetInt(nullptr, &number));
  EXPECT_FALSE(api_.NodeGetHex(nullptr, &hex));
  EXPECT_EQ(api_.NodeGetAttributes(nullptr), nullptr);
  EXPECT_EQ(api_.NetCreate(nullptr), nullptr);
  EXPECT_EQ(api_.NetCreate(""), nullptr);
  EXPECT_FALSE(api_.NetGetToFile(nullptr, 80, "/x", nullptr, "out", FALSE));
  EXPECT_FALSE(api_.NetPostXml(nullptr, 80, "/x", nullptr));
  EXPECT_FALSE(api_.NetOpenSession(nullptr, 80));
  EXPECT_FALSE(api_.NetSendRequest(nullptr, QEL_METHOD_GET, "/x", nullptr));
  EXPECT_FALSE(api_.NetRead(nullptr, buffer, sizeof(buffer), &count));
  EXPECT_FALSE(api_.NetReceiveXml(nullptr, nullptr));
  EXPECT_FALSE(api_.NetReceiveToFile(nullptr, "out"));
  EXPECT_EQ(api_.NetGetStatus(nullptr), 404);
  EXPECT_EQ(api_.NetGetContentType(nullptr), 0);
  EXPECT_EQ(api_.NetGetContentLength(nullptr), 0);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(number, 77);
  EXPECT_EQ(hex, 77u);

  // The operations without a result do nothing, and nothing breaks.
  api_.ObjDelete(nullptr);
  api_.ObjDeleteNet(nullptr);
  api_.CmdReset(nullptr);
  api_.CmdCloseBody(nullptr);
  api_.CmdSetDataFile(nullptr, "file");
  api_.CmdSetDataRange(nullptr, 1, 2);
  api_.CmdAddFormField(nullptr, "name", "value");
  api_.CmdSetUserValue(nullptr, 5);
  api_.NodeSetText(nullptr, "x");
  api_.NodeSetAttributes(nullptr, "a=\"1\"");
  api_.NodeSetEncrypt(nullptr, TRUE);
  api_.NetReset(nullptr);
  api_.NetCloseSession(nullptr);
  api_.NetSetUserAgent(nullptr, "agent");
  api_.NetSetCredentials(nullptr, "user", "password");
  api_.NetSetTimeouts(nullptr, 1, 2, 3, 4);
  api_.NetSetAccessType(nullptr, 1);
  api_.NetSetSecure(nullptr, TRUE);
  api_.NetSetProgress(nullptr, 1, "title", "text", "cancel");
}

}  // namespace
}  // namespace trennic::testing
