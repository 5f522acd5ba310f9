#include "pellamy_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"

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

}  // namespace pellamy::testing
