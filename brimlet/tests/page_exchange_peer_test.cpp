// The pages of a job as libtiff's own tiffinfo reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "page_exchange.h"
#include "page_record_builder.h"
#include "pjl_stream_fixture.h"
#include "pjldump/pjl_parser.h"
#include "run_program.h"

namespace brimlet {
namespace {

using testing::AsymmetricBitmap;
using testing::PageRecordBuilder;
using testing::SpoolCapture;

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

class PageExchangePeer : public testing::PjlStreamTest {
 protected:
  std::string TiffInfo(std::string_view bytes) {
    const auto path = root_.path() / "page.tif";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // tiffinfo's warnings go to standard error, and the tests look for them
    // in the same text as the tags.
    const auto info = platform::testing::RunProgram({PJL_TEST_TIFFINFO, path.string()});
    return info.output + info.errors;
  }
};

TEST_F(PageExchangePeer, FaxPagesAreG4MinIsWhiteTiffs) {
  ASSERT_TRUE(InitializeImageWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 1 << 24));
  auto record = PageRecordBuilder(AsymmetricBitmap(1728, 240)).Resolution(200).Build();
  ASSERT_NE(XChgImage(record.data(), static_cast<DWORD>(record.size())), 0u);
  TerminateImage(nullptr);
  auto job = pjldump::ParseJobStream(
      {reinterpret_cast<const std::uint8_t*>(spool_.bytes.data()), spool_.bytes.size()});
  ASSERT_TRUE(job.ok());
  const auto pages = job.value->Pages();
  ASSERT_EQ(pages.size(), 1u);
  const std::string info =
      TiffInfo({reinterpret_cast<const char*>(pages[0].data.data()), pages[0].data.size()});
  EXPECT_NE(info.find("Image Width: 1728 Image Length: 240"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
  EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
}

TEST_F(PageExchangePeer, TiffFileOutputIsOneTiffWithAPageEach) {
  ASSERT_TRUE(InitializeImageWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 1 << 24));
  for (int width : {256, 320, 64}) {
    auto record = PageRecordBuilder(AsymmetricBitmap(width, 48)).DevId(PI_DEVID_TIF).Build();
    XChgImage(record.data(), static_cast<DWORD>(record.size()));
  }
  TerminateImage(nullptr);
  const std::string tail = "@PJL EOJ\r\n\x1b%-12345X";
  ASSERT_GT(spool_.bytes.size(), tail.size());
  const std::string info = TiffInfo(std::string_view(spool_.bytes).substr(0, spool_.bytes.size() - tail.size()));
  EXPECT_EQ(Count(info, "TIFF Directory at offset"), 3u) << info;
  EXPECT_NE(info.find("Image Width: 320 Image Length: 48"), std::string::npos) << info;
}

}  // namespace
}  // namespace brimlet
