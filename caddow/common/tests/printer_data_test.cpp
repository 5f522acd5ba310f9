#include "driver_common/printer_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "driver_common/auth_bridges.h"
#include "driver_common/driver_config.h"
#include "driver_common/printer_config.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace driver_common {
namespace {

TEST(PrinterDataNames, SettingsFileNamesAreTheDriversOwnForm) {
  struct Case {
    std::u16string_view name;
    bool accepted;
  };
  const Case cases[] = {
      {u"1a2b3c.PKA", true},  {u"0.PKA", true},        {u"ffffffff.PKA", true}, {u"1A2B.PKA", false},
      {u".PKA", false},       {u"123456789.PKA", false}, {u"1a2b.pka", false},  {u"../1a.PKA", false},
      {u"1a/2b.PKA", false},  {u"1a2b.PKA.x", false},  {u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    EXPECT_EQ(IsSettingsFileName(c.name), c.accepted);
  }
}

TEST(PrinterDataNames, GuidsAreTheRegistryForm) {
  struct Case {
    std::u16string_view text;
    bool accepted;
  };
  const Case cases[] = {
      {u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", true},
      {u"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", true},
      {u"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", false},
      {u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F}", false},
      {u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG}", false},
      {u"{0F1E2D3C-4B5A-6978-8796\\A5B4C3D2E1F0}", false},
      {u"{0F1E2D3C4-B5A-6978-8796-A5B4C3D2E1F0}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(IsGuidText(c.text), c.accepted);
  }
  EXPECT_EQ(BlobValueNames(1).size_value, std::u16string_view(u"TrayFormSize"));
  EXPECT_EQ(BlobValueNames(2).data_value, std::u16string_view(u"PrinterData"));
  EXPECT_EQ(BlobValueNames(10).size_value, nullptr);
}

class PrinterDataTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::SetModuleDirForTesting(platform::FromPath(plugin_folder_.path())); }
  void TearDown() override { testing::SetModuleDirForTesting(u""); }
  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder plugin_folder_;
};

TEST_F(PrinterDataTest, TheSettingsRecordIsTakenOnlyWhole) {
  test::TestPrinter printer(u"Fax");
  EXPECT_EQ(GetPrinterDataFromRegistry(printer.handle()), nullptr) << "no record yet";

  std::vector<BYTE> record(sizeof(DRVSETTINGS), 0);
  reinterpret_cast<DRVSETTINGS*>(record.data())->Blocks.Copies = 7;
  ASSERT_TRUE(printer.SetBinary(u"PrinterData", record));
  struct Case {
    DWORD size_value;
    bool accepted;
  };
  for (const Case& c : {Case{0, false}, Case{4887, false}, Case{4889, false}, Case{100000, false}, Case{4888, true}}) {
    SCOPED_TRACE(c.size_value);
    ASSERT_TRUE(printer.SetDword(u"PrinterDataSize", c.size_value));
    DRVSETTINGS* settings = GetPrinterDataFromRegistry(printer.handle());
    EXPECT_EQ(settings != nullptr, c.accepted);
    if (settings != nullptr) {
      EXPECT_EQ(settings->Blocks.Copies, 7);
      GlobalFree(settings);
    }
  }
  // A record shorter than its size value says is refused, not read past.
  ASSERT_TRUE(printer.SetBinary(u"PrinterData", std::span(record).first(4000)));
  EXPECT_EQ(GetPrinterDataFromRegistry(printer.handle()), nullptr);
}

TEST_F(PrinterDataTest, TheStoredUserNeverDecidesWhoIsLoggedIn) {
  test::TestPrinter printer(u"Fax");
  std::vector<BYTE> record(sizeof(DRVSETTINGS), 0);
  auto* stored = reinterpret_cast<DRVSETTINGS*>(record.data());
  std::memcpy(stored->Blocks.UserInfo.User.UserName, u"stale", 12);
  stored->Blocks.UserInfo.Password[0] = u'x';
  stored->Blocks.UserInfo.SecurePrint = 1;
  ASSERT_TRUE(printer.SetBinary(u"PrinterData", record));
  ASSERT_TRUE(printer.SetDword(u"PrinterDataSize", sizeof(DRVSETTINGS)));
  DRVSETTINGS* settings = GetPrinterSettings(u"Fax", printer.handle());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Blocks.UserInfo.User.UserName[0], u'\0') << "no authentication library: no user";
  EXPECT_EQ(settings->Blocks.UserInfo.Password[0], u'\0');
  EXPECT_EQ(settings->Blocks.UserInfo.SecurePrint, 1) << "only the user and password bytes are refilled";
  GlobalFree(settings);
}

TEST_F(PrinterDataTest, ValuesThatBecomePathsAreChecked) {
  test::TestPrinter printer(u"Fax");
  EXPECT_EQ(ReadSettingsFileName(printer.handle()), std::nullopt);
  ASSERT_TRUE(printer.SetText(u"Settings", u"../../../etc/passwd.PKA"));
  EXPECT_EQ(ReadSettingsFileName(printer.handle()), std::nullopt);
  ASSERT_TRUE(printer.SetText(u"Settings", u"5e1f.PKA"));
  EXPECT_EQ(ReadSettingsFileName(printer.handle()), std::optional<std::u16string>(u"5e1f.PKA"));

  ASSERT_TRUE(printer.SetText(u"PrinterGUID", u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", /*with_terminator=*/false));
  EXPECT_EQ(ReadPrinterGuidText(printer.handle()),
            std::optional<std::u16string>(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
  ASSERT_TRUE(printer.SetText(u"PrinterGUID", u"..\\..\\Software"));
  EXPECT_EQ(ReadPrinterGuidText(printer.handle()), std::nullopt);
}

TEST_F(PrinterDataTest, TextValuesWithoutAWholeCharacterReadAsNothing) {
  test::TestPrinter printer(u"Fax");
  const BYTE one_byte[1] = {'5'};
  for (DWORD size : {0u, 1u}) {
    SCOPED_TRACE(size);
    for (const char16_t* name : {u"Settings", u"PrinterGUID"}) {
      ASSERT_EQ(SetPrinterDataW(printer.handle(), const_cast<LPWSTR>(name), REG_SZ, const_cast<LPBYTE>(one_byte), size),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_EQ(ReadSettingsFileName(printer.handle()), std::nullopt);
    EXPECT_EQ(ReadPrinterGuidText(printer.handle()), std::nullopt);
  }
}

TEST_F(PrinterDataTest, ConfigurationValuesMustHaveTheirShape) {
  test::TestPrinter printer(u"Fax");
  EXPECT_EQ(GetProfileIndex(printer.handle()), -1);
  const BYTE four_bytes[4] = {1, 0, 0, 0};
  ASSERT_TRUE(printer.SetBinary(u"ProfileIndex", four_bytes));
  EXPECT_EQ(GetProfileIndex(printer.handle()), -1) << "REG_BINARY is not an index";
  ASSERT_TRUE(printer.SetDword(u"ProfileIndex", 2));
  EXPECT_EQ(GetProfileIndex(printer.handle()), 2);

  DWORD optional = 99;
  EXPECT_FALSE(GetOptionalFunction(printer.handle(), &optional));
  EXPECT_EQ(optional, 99u) << "a failed read leaves the output alone";
  ASSERT_TRUE(printer.SetDword(u"OptionalFunction", 1));
  EXPECT_TRUE(GetOptionalFunction(printer.handle(), &optional));
  EXPECT_EQ(optional, 1u);

  WCHAR port[256] = {};
  EXPECT_FALSE(GetConfiguredPort(printer.handle(), port));
  ASSERT_TRUE(printer.SetText(u"ConfiguratedPort", std::u16string(255, u'p')));
  EXPECT_TRUE(GetConfiguredPort(printer.handle(), port));
  EXPECT_EQ(platform::WideView(port).size(), 255u);
  ASSERT_TRUE(printer.SetText(u"ConfiguratedPort", std::u16string(256, u'p')));
  EXPECT_FALSE(GetConfiguredPort(printer.handle(), port));

  EXPECT_TRUE(IsDefaultSSL(u"Fax")) << "missing means secure";
  EXPECT_TRUE(IsDefaultSSL(u"No Such Queue"));
  EXPECT_TRUE(IsDefaultSSL(nullptr));
  ASSERT_TRUE(printer.SetBinary(u"DefaultSSL", std::span<const BYTE>(four_bytes).first(4)));
  EXPECT_TRUE(IsDefaultSSL(u"Fax")) << "not a REG_DWORD";
  ASSERT_TRUE(printer.SetDword(u"DefaultSSL", 0));
  EXPECT_FALSE(IsDefaultSSL(u"Fax"));
}

TEST_F(PrinterDataTest, TheProfileIndexIsWrittenOnlyInsideTheProfileCount) {
  test::TestPrinter printer(u"Fax");
  struct Case {
    const char* ini;
    int index;
    bool written;
  };
  const Case cases[] = {
      {"", 0, false},
      {"[MultiDevice]\nCount=2\n", 1, true},
      {"[MultiDevice]\nCount=2\n", 2, false},
      {"[MultiDevice]\nCount=2\n", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    std::ofstream(plugin_folder_.path() / "Vantor.ini") << c.ini;
    EXPECT_EQ(SetProfileIndex(printer.handle(), c.index), c.written ? TRUE : FALSE);
  }
  EXPECT_FALSE(SetProfileIndex(nullptr, 0));
}

TEST_F(PrinterDataTest, OnlyNetworkAndFilePortsAreNotLocalKinds) {
  ASSERT_TRUE(platform::AddStandardTcpIpPort(u"IP_192.0.2.1", u"192.0.2.1", 9100));
  std::u16string file_port = platform::FromPath(root_.path() / "out.prn");
  ASSERT_TRUE(platform::AddLocalPort(file_port));
  struct Case {
    std::u16string port;
    BOOL local;
  };
  const Case cases[] = {{u"FILE:", FALSE}, {u"IP_192.0.2.1", TRUE}, {file_port, TRUE}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.port));
    test::TestPrinter printer(u"Queue " + platform::Utf8ToUtf16(std::to_string(n++)), c.port);
    EXPECT_EQ(IsLocalPortKind(printer.handle()), c.local);
  }
  EXPECT_TRUE(IsLocalPortKind(nullptr)) << "no printer information: local";
}

}  // namespace
}  // namespace driver_common
