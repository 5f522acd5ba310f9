// Trennic.so as its callers meet it: a copy in a folder of its own (with the
// password codec beside it, a codec that lacks entry points, or none), loaded
// with LoadLibraryW and bound through GetHTTPXML.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/types.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "trennic/httpxmlapi.h"

namespace trennic::testing {

enum class CodecBeside { kReal, kPartial, kNone };

class LibraryFolder {
 public:
  explicit LibraryFolder(CodecBeside codec);

  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path LibraryPath() const { return folder_.path() / "Trennic.so"; }
  std::filesystem::path LogPath() const { return folder_.path() / "Trennic.log"; }
  // Creates the empty log file, which switches logging on for the next load.
  void SwitchLogOn() const;
  std::string LogText() const;

 private:
  platform::testing::TempFolder folder_;
};

// Loads the folder's library with LoadLibraryW: null when the load fails.
HMODULE LoadFrom(const LibraryFolder& folder);
// The table of a loaded library, filled by GetHTTPXML with size 448.
HTTPXMLAPI TableOf(HMODULE module);

// The fixture: a fresh machine root (whose driver folder holds no codec),
// the library loaded from a folder with the real codec, and a full table.
class LoadedTrennicTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::testing::TempMachineRoot root_;
  LibraryFolder folder_{CodecBeside::kReal};
  HMODULE module_ = nullptr;
  HTTPXMLAPI api_{};
};

}  // namespace trennic::testing
