#include "loaded_library.h"

#include <fstream>
#include <sstream>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace trennic::testing {

namespace fs = std::filesystem;

LibraryFolder::LibraryFolder(CodecBeside codec) {
  const fs::path built(TRENNIC_LIBRARY);
  fs::copy_file(built, LibraryPath());
  if (codec == CodecBeside::kReal) fs::copy_file(TRENNIC_TEST_CODEC, path() / "Fennor.so");
  if (codec == CodecBeside::kPartial) fs::copy_file(TRENNIC_PARTIAL_CODEC, path() / "Fennor.so");
  // The platform's libraries that the copy needs at load time are found
  // beside it, as in the driver folder; the codec is not one of them.
  for (const fs::directory_entry& entry : fs::directory_iterator(built.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("lib") && name.ends_with(".so")) fs::create_symlink(entry.path(), path() / name);
  }
}

void LibraryFolder::SwitchLogOn() const { std::ofstream(LogPath(), std::ios::binary).flush(); }

std::string LibraryFolder::LogText() const {
  std::ifstream in(LogPath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void LoadedTrennicTest::SetUp() {
  module_ = LoadFrom(folder_);
  ASSERT_NE(module_, nullptr) << GetLastError();
  api_ = TableOf(module_);
}

void LoadedTrennicTest::TearDown() {
  if (module_ != nullptr) {
    EXPECT_TRUE(FreeLibrary(module_));
  }
}

HMODULE LoadFrom(const LibraryFolder& folder) {
  return LoadLibraryW(platform::FromPath(folder.LibraryPath()).c_str());
}

HTTPXMLAPI TableOf(HMODULE module) {
  HTTPXMLAPI table{};
  auto get = reinterpret_cast<GETHTTPXMLPROC>(GetProcAddress(module, "GetHTTPXML"));
  EXPECT_NE(get, nullptr);
  if (get != nullptr) {
    EXPECT_TRUE(get(&table, sizeof(table)));
  }
  return table;
}

}  // namespace trennic::testing
