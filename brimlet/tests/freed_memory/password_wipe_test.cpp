// The job password travels in every page record; the library keeps copies of
// it (the job's page, stored booklet sheets, the job record, the digest's
// ANSI text). None of them may be freed with the password still in it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "brimlet/brimlet.h"
#include "freed_memory_scan.h"
#include "own_module.h"
#include "page_record_builder.h"
#include "pjl_stream_fixture.h"
#include "platform/base/unicode.h"

namespace brimlet {
namespace {

using testing::AsymmetricBitmap;
using testing::FreedMemoryScan;
using testing::PageRecordBuilder;
using testing::SpoolCapture;

constexpr std::u16string_view kPassword = u"Wipe-me-0123456789-abcdef";

class PasswordWipeTest : public testing::PjlStreamTest {
 protected:
  PasswordWipeTest() {
    // A folder without the password codec: the digest's copies are still made.
    auto folder = root_.path() / "lib";
    std::filesystem::create_directories(folder);
    testing::SetOwnModulePathForTesting(platform::FromPath(folder / "Brimlet.so"));
  }
  ~PasswordWipeTest() override { testing::SetOwnModulePathForTesting({}); }
};

TEST_F(PasswordWipeTest, NoFreedBlockHoldsTheJobPassword) {
  struct Case {
    const char* name;
    LONG dev_id;
    SHORT layout;  // MultPagePrint
  };
  static constexpr Case kCases[] = {
      {"fax job", PI_DEVID_FAX, 0},
      {"booklet printer job", 11, 9},
  };
  const std::string utf16(reinterpret_cast<const char*>(kPassword.data()), kPassword.size() * sizeof(char16_t));
  const std::string ansi = platform::Utf16ToUtf8(kPassword);
  const std::array<std::string_view, 2> patterns = {utf16, ansi};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PageRecordBuilder builder(AsymmetricBitmap(64, 16));
    builder.DevId(c.dev_id).Password(std::u16string(kPassword));
    builder.Header().MultPagePrint = c.layout;
    std::vector<BYTE> record = builder.Build();
    SpoolCapture spool;
    WCHAR digest[65] = {};

    FreedMemoryScan scan(patterns);
    ASSERT_TRUE(InitializeImage(u"doc", SpoolCapture::Callback, &spool));
    XChgImage(record.data(), static_cast<DWORD>(record.size()));
    XChgImage(record.data(), static_cast<DWORD>(record.size()));
    ASSERT_TRUE(TerminateImage(digest));
    EXPECT_EQ(scan.Stop(), 0u) << "freed blocks still held the password";
    EXPECT_NE(spool.bytes.find("@PJL EOJ"), std::string::npos) << "the job ran";
  }
}

}  // namespace
}  // namespace brimlet
