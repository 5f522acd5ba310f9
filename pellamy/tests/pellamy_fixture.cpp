#include "pellamy_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"

namespace pellamy::testing {

namespace fs = std::filesystem;

void PellamyTest::TearDown() { UnloadPellamy(); }

void PellamyTest::LoadPellamy(unsigned beside) {
  fs::create_directories(DriverFolder());
  fs::copy_file(PELLAMY_LIBRARY, DriverFolder() / "Pellamy.so", fs::copy_options::overwrite_existing);
  // The window library comes with the driver, as the installation puts it.
  fs::copy_file(fs::path(PELLAMY_LIBRARY).parent_path() / "libplatform_user.so", DriverFolder() / "libplatform_user.so",
                fs::copy_options::overwrite_existing);
  if (beside & kCodec) {
    fs::copy_file(PELLAMY_TEST_CODEC, DriverFolder() / "Fennor.so", fs::copy_options::overwrite_existing);
  }
#ifdef PELLAMY_TEST_TRENNIC
  // The device-command library with the platform's internet library it
  // needs, as the installation puts them; its log is on with the library's.
  if (beside & kTrennic) {
    fs::copy_file(PELLAMY_TEST_TRENNIC, DriverFolder() / "Trennic.so", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(PELLAMY_TEST_TRENNIC).parent_path() / "libplatform_inet.so",
                  DriverFolder() / "libplatform_inet.so", fs::copy_options::overwrite_existing);
    if (beside & kLog) std::ofstream(TrennicLogPath()).flush();
  }
#endif
  if (beside & kLog) std::ofstream(LogPath()).flush();
  module_ = LoadLibraryW(platform::FromPath(DriverFolder() / "Pellamy.so").c_str());
  ASSERT_NE(module_, nullptr) << GetLastError();
}

void PellamyTest::UnloadPellamy() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}

namespace {

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string PellamyTest::LogText() const { return FileText(LogPath()); }

std::string PellamyTest::TrennicLogText() const { return FileText(TrennicLogPath()); }

void PellamyTest::AddTcpPort(std::u16string_view name, std::u16string_view host, DWORD port) {
  ASSERT_TRUE(platform::AddStandardTcpIpPort(name, host, port)) << GetLastError();
}

void PellamyTest::AddQueue(std::u16string_view name, std::u16string_view port, std::u16string_view guid) {
  std::u16string driver_name = u"Test Fax Driver";
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = driver_name.data();
  driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
  driver.pDriverPath = const_cast<LPWSTR>(u"Harlune.so");
  driver.pConfigFile = const_cast<LPWSTR>(u"NoConfig.so");
  driver.pDataFile = const_cast<LPWSTR>(u"Vantor.ini");
  AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
  std::u16string printer_name(name);
  std::u16string port_name(port);
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer_name.data();
  info.pPortName = port_name.data();
  info.pDriverName = driver_name.data();
  info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
  info.pDatatype = const_cast<LPWSTR>(u"RAW");
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr) << "the spooler refused the queue, error " << GetLastError();
  if (!guid.empty()) {
    std::u16string text(guid);
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"PrinterGUID"), REG_SZ,
                              reinterpret_cast<LPBYTE>(text.data()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  ClosePrinter(printer);
}

}  // namespace pellamy::testing
