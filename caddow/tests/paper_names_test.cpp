// The paper names a user meets, through the installed plug-in: the form name
// of the queue's default DEVMODE that Add Printer stores, and the names GDI's
// capability queries list, as the driver's folder offers its texts (Gorlet,
// a language file beside the plug-in, or neither).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_common/printer_handle.h"
#include "lrc_file_builder.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "platform/user/display_fonts.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace caddow {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCapabilityNameChars = 64;

class InstalledPaperNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Run({"install", DRIVER_BUILD_FOLDER});
    Run({"add-port", "Device", "127.0.0.1", "9100"});
    drivers_ = *platform::GetMachineFolder(platform::MachineFolder::kDrivers);
    ASSERT_TRUE(fs::exists(drivers_ / "Gorlet.so")) << "the installation carries the resource library";
  }
  void Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), FAXADMIN_PROGRAM);
    auto result = platform::testing::RunProgram(arguments);
    ASSERT_EQ(result.exit_code, 0) << arguments[1] << ": " << result.errors;
  }
  // A Western language file beside the plug-in (every machine with the
  // driver's fonts can show it), without the Half Letter name.
  void WriteLanguageFile() const {
    lrc_test::FileSpec file;
    file.sections.push_back(lrc_test::StringTable(
        {{.id = 2003, .text = u"Lettre"}, {.id = 15001, .text = u"Lettre (8,5 x 11 po)"}}, ANSI_CHARSET));
    lrc_test::WriteLrcFile(drivers_ / "Caddow.lrc", lrc_test::BuildLrc(file));
  }

  // The form name of the default DEVMODE that adding the queue stored.
  static std::u16string DefaultFormName() {
    driver_common::ScopedPrinter printer(u"Fax", PRINTER_ACCESS_USE);
    auto info = driver_common::ReadPrinterInfo2(printer.get());
    if (!info || info->info().pDevMode == nullptr) return u"(no DEVMODE)";
    return std::u16string(info->info().pDevMode->dmFormName);
  }

  // A capability list of names, asked of the installed plug-in as GDI asks.
  std::vector<std::u16string> Names(WORD capability) const {
    HMODULE caddow = LoadLibraryW(platform::FromPath(drivers_ / "Caddow.so").c_str());
    EXPECT_NE(caddow, nullptr);
    auto query = reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(caddow, "DrvDeviceCapabilities"));
    std::vector<std::u16string> names;
    driver_common::ScopedPrinter printer(u"Fax", PRINTER_ACCESS_USE);
    if (query != nullptr) {
      std::vector<WCHAR> slots(16 * kCapabilityNameChars, u'?');
      DWORD count = query(printer.get(), const_cast<LPWSTR>(u"Fax"), capability, slots.data(), nullptr);
      for (DWORD i = 0; i < count && i < 16; ++i) names.emplace_back(slots.data() + i * kCapabilityNameChars);
    }
    FreeLibrary(caddow);
    return names;
  }

  platform::testing::TempMachineRoot root_;
  fs::path drivers_;
};

TEST_F(InstalledPaperNamesTest, WithoutALanguageFileTheNamesComeFromGorlet) {
  Run({"add-queue", "Fax", "Device"});
  EXPECT_EQ(DefaultFormName(), u"Letter") << "the machine measures in inches";
  auto papers = Names(DC_PAPERNAMES);
  ASSERT_EQ(papers.size(), 16u);
  EXPECT_EQ(papers[0], u"Letter (8.5 x 11 in)");
  EXPECT_EQ(papers[12], u"はがき (100 x 148 mm)");
  EXPECT_EQ(papers[15], u"Monarch (3.875 x 7.5 in)");
  EXPECT_EQ(Names(DC_MEDIAREADY), std::vector<std::u16string>{u"Letter (8.5 x 11 in)"});
}

TEST_F(InstalledPaperNamesTest, ALanguageFileBesideThePluginGivesItsNames) {
  WriteLanguageFile();
  Run({"add-queue", "Fax", "Device"});
  EXPECT_EQ(DefaultFormName(), u"Lettre");
  auto papers = Names(DC_PAPERNAMES);
  ASSERT_EQ(papers.size(), 16u);
  EXPECT_EQ(papers[0], u"Lettre (8,5 x 11 po)");
  EXPECT_EQ(papers[1], u"Half Letter (5.5 x 8.5 in)") << "a name the file lacks comes from the plug-in's own texts";
  EXPECT_EQ(Names(DC_MEDIAREADY), std::vector<std::u16string>{u"Lettre (8,5 x 11 po)"});
}

TEST_F(InstalledPaperNamesTest, WithNeitherTheFormNameIsEmptyAndTheListsUseTheOwnTexts) {
  fs::remove(drivers_ / "Gorlet.so");
  Run({"add-queue", "Fax", "Device"});
  EXPECT_EQ(DefaultFormName(), u"");
  auto papers = Names(DC_PAPERNAMES);
  ASSERT_EQ(papers.size(), 16u);
  EXPECT_EQ(papers[0], u"Letter (8.5 x 11 in)");
}

}  // namespace
}  // namespace caddow
