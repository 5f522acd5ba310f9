#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brimlet/utilities.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/security/security.h"
#include "platform/spooler/spooler.h"
#include "temp_machine_root.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

// A queue whose driver files lie in a folder of their own.
class PrinterHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_folder_ = root_.path() / "driver-files";
    fs::create_directories(driver_folder_);
    std::u16string driver_path = platform::FromPath(driver_folder_ / "Harlune.so");
    std::u16string name = u"Helper Driver";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pDriverPath = driver_path.data();
    driver.pConfigFile = const_cast<LPWSTR>(u"NoConfig.so");
    driver.pDataFile = const_cast<LPWSTR>(u"Vantor.ini");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    std::u16string printer = u"Fax";
    std::u16string port = u"FILE:";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pPortName = port.data();
    info.pDriverName = name.data();
    info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    handle_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override {
    platform::SetPosixAdministratorForTesting(std::nullopt);
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  bool OpensWithFullAccess() {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Fax"), &printer, &defaults)) return false;
    ClosePrinter(printer);
    return true;
  }

  platform::testing::TempMachineRoot root_;
  fs::path driver_folder_;
  HANDLE handle_ = nullptr;
};

TEST_F(PrinterHelpersTest, TheDriverFolderEndsInASeparator) {
  WCHAR folder[MAX_PATH];
  std::fill(std::begin(folder), std::end(folder), u'#');
  ASSERT_TRUE(pridrvGetPrinterDriverFolder(u"Fax", folder));
  EXPECT_EQ(platform::WideView(folder), platform::FromPath(driver_folder_) + u"/");
  EXPECT_FALSE(pridrvGetPrinterDriverFolder(u"Nowhere", folder));
  EXPECT_EQ(folder[0], u'\0') << "the output is cleared first";
}

TEST_F(PrinterHelpersTest, LibrariesLoadFromTheDriversFolder) {
  fs::copy_file(BRIMLET_TEST_CODEC, driver_folder_ / "Fennor.so");
  HMODULE module = pridrvLoadLibrary(u"Fax", u"Fennor.dll");
  ASSERT_NE(module, nullptr);
  WCHAR path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
  EXPECT_EQ(platform::ToPath(path), driver_folder_ / "Fennor.so");
  FreeLibrary(module);
  EXPECT_EQ(pridrvLoadLibrary(u"Fax", u"Missing.dll"), nullptr);
}

TEST_F(PrinterHelpersTest, APrinterValueIsReadWithItsZeroAndNeverPastTheField) {
  std::u16string guid = u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
  ASSERT_EQ(SetPrinterDataW(handle_, const_cast<LPWSTR>(u"PrinterGUID"), REG_SZ,
                            reinterpret_cast<LPBYTE>(guid.data()), 76),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<BYTE> out(kPrinterValueOutputBytes + 16, 0xAB);
  ASSERT_TRUE(pridrvGetPrinterGUID(u"Fax", u"PrinterGUID", out.data()));
  EXPECT_EQ(platform::WideView(reinterpret_cast<const WCHAR*>(out.data())), guid);

  std::vector<BYTE> large(200, 'x');
  ASSERT_EQ(SetPrinterDataW(handle_, const_cast<LPWSTR>(u"Big"), REG_BINARY, large.data(), 200),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::fill(out.begin(), out.end(), 0xAB);
  EXPECT_FALSE(pridrvGetPrinterGUID(u"Fax", u"Big", out.data()));
  for (std::size_t i = 64; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << "byte " << i << " was written";
  EXPECT_FALSE(pridrvGetPrinterGUID(u"Nowhere", u"PrinterGUID", out.data()));
}

TEST_F(PrinterHelpersTest, EveryoneIsGivenTheQueue) {
  platform::SetPosixAdministratorForTesting(false);
  EXPECT_FALSE(OpensWithFullAccess()) << "an ordinary user may only print";
  platform::SetPosixAdministratorForTesting(std::nullopt);
  ASSERT_TRUE(ModSec(u"Fax", u"EVERYONE", GENERIC_ALL, 1));
  platform::SetPosixAdministratorForTesting(false);
  EXPECT_TRUE(OpensWithFullAccess());
}

TEST_F(PrinterHelpersTest, OnlyPrintersAndNtfsFilesCanBeGranted) {
  std::u16string file = platform::FromPath(root_.path() / "machine-file");
  std::ofstream(root_.path() / "machine-file") << "x";
  struct Case {
    std::u16string object;
    DWORD id;
  };
  const Case cases[] = {
      {u"Nowhere", 1},     // no such printer
      {u"Fax", 2},         // no such kind of object
      {file, 0},           // a file, but no volume here is NTFS
      {file + u"-x", 0},   // no such file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.object));
    EXPECT_FALSE(ModSec(c.object.c_str(), u"EVERYONE", GENERIC_ALL, c.id));
  }
  EXPECT_FALSE(ModSec(u"Fax", u"no-such-account-anywhere", GENERIC_ALL, 1));
}

}  // namespace
}  // namespace brimlet
