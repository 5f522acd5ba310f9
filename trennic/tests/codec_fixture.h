// The fixture of the library's tests: a fresh machine root (code page 932),
// the library "placed" in a folder of its own with the real password codec
// beside it, bound as start-up binds it, and the module log that tests can
// switch on by creating the log file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "classlib/cstring.h"
#include "codec_binding.h"
#include "mem_xml_file.h"
#include "qel_cmd.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace trennic::testing {

// The tag table of the tests.
enum TestTag { kRequest, kCommand, kParam, kUserName, kPassword, kResult, kUser, kName, kCount };
inline const char* const kTestTags[] = {"REQUEST", "COMMAND", "PARAM",  "USER_NAME", "PASSWORD",
                                        "RESULT",  "USER",    "NAME",   "COUNT",     nullptr};

// A 14-digit date key as the connection makes one.
inline constexpr char kDateKey[] = "05102026150930";

class TrennicTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& module_folder() const { return module_folder_; }
  std::filesystem::path LogPath() const { return module_folder_ / "Trennic.log"; }
  // Creates an empty log file and looks at the switch again.
  void SwitchLogOn();
  std::string LogText() const;

  // Bytes of a file in the test's folder.
  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::filesystem::path& path) const;

  // The whole content of a stream, its position kept.
  static std::string StreamBytes(CMemXmlFile& stream);
  // A document's prepared body, read in pieces of `piece` bytes.
  static std::string BodyBytes(CQelCmd& document, DWORD piece = 4096);

  // ParseBuffer of the answer's bytes.
  static BOOL Parse(CQelCmd& document, std::string_view answer) {
    return document.ParseBuffer(reinterpret_cast<const BYTE*>(answer.data()), static_cast<DWORD>(answer.size()));
  }

  // The real codec's date-keyed decryption, which the device runs.
  std::string DecryptWithDate(const std::string& text, const std::string& key) const;

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
  std::filesystem::path module_folder_;
  CodecLibrary codec_;
};

// The fixture with one document over the test tags.
class DocumentFixture : public TrennicTest {
 protected:
  void SetUp() override {
    TrennicTest::SetUp();
    document_ = CQelCmd::Create(kTestTags);
    ASSERT_NE(document_, nullptr);
  }
  void TearDown() override {
    delete document_;
    TrennicTest::TearDown();
  }

  CQelCmd* document_ = nullptr;
};

}  // namespace trennic::testing
