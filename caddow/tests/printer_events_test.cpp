// The queue's printer data as the driver's printer events leave it, on a
// fresh machine root set up through faxadmin as an administrator would.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "platform/base/machine_root.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/security/security.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace caddow {
namespace {

namespace fs = std::filesystem;

struct Value {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

class PrinterEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Run({"install", DRIVER_BUILD_FOLDER});
    Run({"add-port", "Device", "127.0.0.1", "9100"});
  }
  void Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), FAXADMIN_PROGRAM);
    auto result = platform::testing::RunProgram(arguments);
    ASSERT_EQ(result.exit_code, 0) << arguments[1] << ": " << result.errors;
  }
  std::optional<Value> Read(LPCWSTR printer_name, LPCWSTR value_name) {
    driver_common::ScopedPrinter printer(printer_name, PRINTER_ACCESS_USE);
    if (!printer.is_open()) return std::nullopt;
    auto value = driver_common::ReadPrinterDataValue(printer.get(), value_name);
    if (!value) return std::nullopt;
    return Value{value->type, value->bytes};
  }
  std::u16string Text(const Value& value) {
    std::u16string text(value.bytes.size() / 2, u'\0');
    std::memcpy(text.data(), value.bytes.data(), text.size() * 2);
    return text;
  }
  // Calls the installed configuration library's event entry directly, as the
  // spooler does.
  BOOL FireEvent(std::u16string name, INT event) {
    auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
    HMODULE caddow = LoadLibraryW(platform::FromPath(*drivers / "Caddow.so").c_str());
    EXPECT_NE(caddow, nullptr);
    auto entry = reinterpret_cast<PFN_DrvPrinterEvent>(GetProcAddress(caddow, "DrvPrinterEvent"));
    EXPECT_NE(entry, nullptr);
    BOOL result = entry != nullptr ? entry(name.data(), event, PRINTER_EVENT_FLAG_NO_UI, 0) : FALSE;
    FreeLibrary(caddow);
    return result;
  }
  static void WriteProfile(const std::u16string& hive, const std::optional<fs::path>& image_path) {
    std::u16string key = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + hive;
    HKEY profile = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &profile,
                              nullptr),
              ERROR_SUCCESS);
    if (image_path) {
      std::u16string path = platform::FromPath(*image_path);
      RegSetValueExW(profile, u"ProfileImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * 2));
    }
    RegCloseKey(profile);
  }
  static bool KeyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  static void CreateKey(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  platform::testing::TempMachineRoot root_;
};

TEST_F(PrinterEventsTest, ANewQueueHasEveryValueWithItsTypeAndSize) {
  Run({"add-queue", "Fax", "Device"});
  struct Expected {
    const char16_t* name;
    DWORD type;
    std::size_t size;
  };
  const Expected expected[] = {
      {u"PrinterGUID", REG_SZ, 76},
      {u"PrinterDataSize", REG_DWORD, 4},
      {u"PrinterData", REG_BINARY, sizeof(DRVSETTINGS)},
      {u"Settings", REG_SZ, 50},
      {u"PrinterName_DrvPrinterEvent", REG_SZ, 514},
      {u"Is_x86x64OS", REG_DWORD, 4},
      {u"ConfiguratedPort", REG_SZ, sizeof(u"Device")},
      {u"OptionalFunction", REG_DWORD, 4},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(platform::Utf16ToUtf8(e.name));
    auto value = Read(u"Fax", e.name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, e.type);
    EXPECT_EQ(value->bytes.size(), e.size);
  }
  EXPECT_TRUE(driver_common::IsGuidText(Text(*Read(u"Fax", u"PrinterGUID"))));
  std::u16string settings_file = Text(*Read(u"Fax", u"Settings"));
  EXPECT_TRUE(driver_common::IsSettingsFileName(settings_file.substr(0, settings_file.find(u'\0'))));
  EXPECT_EQ(Text(*Read(u"Fax", u"PrinterName_DrvPrinterEvent")), u"Fax" + std::u16string(254, u'\0'));
  DWORD kind = 0;
  std::memcpy(&kind, Read(u"Fax", u"Is_x86x64OS")->bytes.data(), 4);
  EXPECT_EQ(kind, 4u) << "a 64-bit system of major version 6 and above";
  EXPECT_FALSE(Read(u"Fax", u"ProfileIndex")) << "no [MultiDevice] Default: no profile";

  // The renderer side reads what the configuration library wrote.
  driver_common::ScopedPrinter printer(u"Fax", PRINTER_ACCESS_USE);
  DRVSETTINGS* settings = driver_common::GetPrinterDataFromRegistry(printer.get());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Blocks.Copies, 1);
  EXPECT_EQ(settings->Blocks.HttpPort, 80);
  GlobalFree(settings);
  auto info = driver_common::ReadPrinterInfo2(printer.get());
  ASSERT_TRUE(info);
  ASSERT_NE(info->info().pDevMode, nullptr) << "the queue's default DEVMODE is the driver's";
  EXPECT_EQ(info->info().pDevMode->dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(info->info().pDevMode->dmDriverExtra, kDriverExtraSize);
}

TEST_F(PrinterEventsTest, EveryoneGetsFullControlOfTheQueue) {
  Run({"add-queue", "Fax", "Device"});
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(u"Fax", SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                                  &descriptor),
            ERROR_SUCCESS);
  ULONG count = 0;
  PEXPLICIT_ACCESS_W entries = nullptr;
  ASSERT_EQ(GetExplicitEntriesFromAclW(acl, &count, &entries), ERROR_SUCCESS);
  bool world_has_all = false;
  for (ULONG i = 0; i < count; ++i) {
    if (entries[i].Trustee.TrusteeForm != TRUSTEE_IS_SID) continue;
    std::u16string sid;
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(static_cast<PSID>(entries[i].Trustee.ptstrName), &text)) {
      sid = text;
      LocalFree(text);
    }
    if (sid == u"S-1-1-0" && entries[i].grfAccessMode == GRANT_ACCESS &&
        (entries[i].grfAccessPermissions & 0x10000000) != 0) {
      world_has_all = true;
      EXPECT_EQ(entries[i].grfInheritance & SUB_CONTAINERS_AND_OBJECTS_INHERIT, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    }
  }
  EXPECT_TRUE(world_has_all);
  LocalFree(entries);
  LocalFree(descriptor);
}

TEST_F(PrinterEventsTest, TheQueuesIdentityAndSettingsSurviveLaterEvents) {
  Run({"add-queue", "Fax", "Device"});
  auto guid = Read(u"Fax", u"PrinterGUID");
  ASSERT_TRUE(guid);
  {
    driver_common::ScopedPrinter printer(u"Fax", PRINTER_ALL_ACCESS);
    DRVSETTINGS* settings = driver_common::GetPrinterDataFromRegistry(printer.get());
    ASSERT_NE(settings, nullptr);
    settings->Blocks.Copies = 42;
    SetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"PrinterData"), REG_BINARY, reinterpret_cast<LPBYTE>(settings),
                    sizeof(DRVSETTINGS));
    GlobalFree(settings);
  }
  for (INT event : {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_CACHE_REFRESH,
                    PRINTER_EVENT_ATTRIBUTES_CHANGED, 99}) {
    SCOPED_TRACE(event);
    EXPECT_TRUE(FireEvent(u"Fax", event));
    EXPECT_EQ(Read(u"Fax", u"PrinterGUID")->bytes, guid->bytes);
  }
  driver_common::ScopedPrinter printer(u"Fax", PRINTER_ACCESS_USE);
  DRVSETTINGS* settings = driver_common::GetPrinterDataFromRegistry(printer.get());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Blocks.Copies, 42) << "initialization keeps the queue's settings";
  GlobalFree(settings);
}

TEST_F(PrinterEventsTest, TheLocalSpoolerSuffixIsNotPartOfTheName) {
  Run({"add-queue", "Fax", "Device"});
  EXPECT_TRUE(FireEvent(u"Fax,LocalsplOnly", PRINTER_EVENT_CONFIGURATION_UPDATE));
  EXPECT_EQ(Text(*Read(u"Fax", u"PrinterName_DrvPrinterEvent")), u"Fax" + std::u16string(254, u'\0'));
}

TEST_F(PrinterEventsTest, DeletingTheQueueRemovesEveryUsersDataAndKeys) {
  Run({"add-queue", "Fax", "Device"});
  std::u16string guid = Text(*Read(u"Fax", u"PrinterGUID"));
  std::u16string settings_file = Text(*Read(u"Fax", u"Settings"));
  settings_file.resize(settings_file.find(u'\0'));
  auto users = platform::GetMachineFolder(platform::MachineFolder::kUsers);
  std::vector<fs::path> files;
  for (const char* user : {"alice", "bob"}) {
    fs::path profile = *users / user;
    WriteProfile(platform::Utf8ToUtf16(user), profile);
    fs::path folder = profile / "AppData" / "Local" / "Norvane" / "Norvane Fax";
    fs::create_directories(folder);
    files.push_back(folder / platform::ToPath(settings_file));
    std::ofstream(files.back()) << "per-user settings";
    CreateKey(HKEY_USERS, platform::Utf8ToUtf16(user) + u"\\Software\\Norvane\\Printers\\" + guid);
  }
  CreateKey(HKEY_USERS, u"alice\\Software\\Norvane\\Printers\\{00000000-0000-0000-0000-000000000000}");

  Run({"delete-queue", "Fax"});
  for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(KeyExists(HKEY_USERS, u"alice\\Software\\Norvane\\Printers\\" + guid));
  EXPECT_FALSE(KeyExists(HKEY_USERS, u"bob\\Software\\Norvane\\Printers\\" + guid));
  EXPECT_TRUE(KeyExists(HKEY_USERS, u"alice\\Software\\Norvane\\Printers\\{00000000-0000-0000-0000-000000000000}"))
      << "another queue's key stays";
}

TEST_F(PrinterEventsTest, AProfileWithoutItsPathFailsTheFileWalkButNotTheKeys) {
  Run({"add-queue", "Fax", "Device"});
  std::u16string guid = Text(*Read(u"Fax", u"PrinterGUID"));
  WriteProfile(u"broken", std::nullopt);
  CreateKey(HKEY_USERS, u"carol\\Software\\Norvane\\Printers\\" + guid);
  EXPECT_FALSE(FireEvent(u"Fax", PRINTER_EVENT_DELETE));
  EXPECT_FALSE(KeyExists(HKEY_USERS, u"carol\\Software\\Norvane\\Printers\\" + guid));
}

TEST_F(PrinterEventsTest, UpgradeNeedsLevelOneAndAQueue) {
  Run({"add-queue", "Fax", "Device"});
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  HMODULE caddow = LoadLibraryW(platform::FromPath(*drivers / "Caddow.so").c_str());
  ASSERT_NE(caddow, nullptr);
  auto upgrade = reinterpret_cast<PFN_DrvUpgradePrinter>(GetProcAddress(caddow, "DrvUpgradePrinter"));
  ASSERT_NE(upgrade, nullptr);
  std::u16string fax = u"Fax";
  std::u16string missing = u"Nowhere";
  DRIVER_UPGRADE_INFO_1W good{fax.data(), nullptr};
  DRIVER_UPGRADE_INFO_1W bad{missing.data(), nullptr};
  EXPECT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&good)));
  EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&good)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_FALSE(upgrade(1, reinterpret_cast<LPBYTE>(&bad)));
  EXPECT_FALSE(upgrade(1, nullptr));
  FreeLibrary(caddow);
}

}  // namespace
}  // namespace caddow
