// Binding the password codec as start-up does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "codec_binding.h"
#include "codec_fixture.h"
#include "module_log.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace trennic::testing {
namespace {

namespace fs = std::filesystem;

class CodecBindingTest : public TrennicTest {};

TEST_F(CodecBindingTest, TheCodecBesideTheModuleIsBoundWhole) {
  // The fixture bound the copy beside the module: all eight entry points.
  WCHAR path[1024] = {};
  ASSERT_GT(GetModuleFileNameW(codec_.module, path, 1024), 0u);
  EXPECT_EQ(platform::ToPath(path), module_folder() / "Fennor.so");
  const CodecEntryPoints& entry = codec_.entry;
  for (const void* proc : {reinterpret_cast<const void*>(entry.xml_decode), reinterpret_cast<const void*>(entry.xml_encode),
                           reinterpret_cast<const void*>(entry.url_encode), reinterpret_cast<const void*>(entry.base64_encode),
                           reinterpret_cast<const void*>(entry.encrypt_with_date), reinterpret_cast<const void*>(entry.utf8_to_mbcs),
                           reinterpret_cast<const void*>(entry.mbcs_to_utf8), reinterpret_cast<const void*>(entry.codec_free)}) {
    EXPECT_NE(proc, nullptr);
  }
  CStringA encoded;
  EXPECT_EQ(RunCodec(CodecText::kBase64Encode, "user:pass", encoded), 0);
  EXPECT_EQ(encoded, "dXNlcjpwYXNz");
}

TEST_F(CodecBindingTest, WithoutACodecBesideTheModuleTheLoadersSearchFindsOne) {
  const fs::path empty = folder_.path() / "no-codec";
  fs::create_directories(empty);
  CodecLibrary library;
  ASSERT_TRUE(LoadCodecLibrary(platform::FromPath(empty), library));
  EXPECT_NE(library.entry.mbcs_to_utf8, nullptr);
  FreeCodecLibrary(library);
  EXPECT_EQ(library.module, nullptr);
}

TEST_F(CodecBindingTest, ACodecWithoutAnEntryPointIsRefusedAndNamed) {
  SwitchLogOn();
  const fs::path partial = folder_.path() / "partial";
  fs::create_directories(partial);
  fs::copy_file(TRENNIC_PARTIAL_CODEC, partial / "Fennor.so");
  CodecLibrary library;
  EXPECT_FALSE(LoadCodecLibrary(platform::FromPath(partial), library));
  EXPECT_EQ(library.module, nullptr);
  EXPECT_EQ(library.entry.xml_decode, nullptr);
  const std::string log = LogText();
  EXPECT_NE(log.find(") : System Error(127)\r\nMessage: QelPasswordEncryptWithDateA\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.rfind("httpxml.cpp(", 0), 0u) << log;
}

TEST_F(CodecBindingTest, WithoutACodecEveryConversionFails) {
  UseCodec(nullptr);
  CStringA out("kept");
  EXPECT_EQ(RunCodec(CodecText::kXmlEncode, "x", out), 999);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(RunEncryptWithDate("x", kDateKey, out), 999);
}

}  // namespace
}  // namespace trennic::testing
