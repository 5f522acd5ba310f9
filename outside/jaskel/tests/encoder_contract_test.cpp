// What both encoders promise alike: arguments checked, rows past the height
// refused without encoding anything, contexts valid from Init to Free only,
// and a failing write never ending in a successful Free.
#include <gtest/gtest.h>

#include <functional>

#include "bilevel_page.h"
#include "encode_page.h"
#include "jaskel/jaskel.h"
#include "platform/base/last_error.h"
#include "posix_file.h"
#include "temp_folder.h"
#include "tiff_readback.h"

namespace jaskel::testing {
namespace {

using platform::testing::TempFolder;

// One encoder's three calls behind a common face, the context kept inside.
class EncoderCalls {
 public:
  explicit EncoderCalls(Encoder encoder) : encoder_(encoder) {}

  const char* name() const { return encoder_ == Encoder::kTiff ? "TIFF" : "MMR"; }

  BOOL Init(LONG width, LONG height, LONG coding, LONG dpi, JaskelWriteProc write, JaskelReadProc read,
            JaskelSeekProc seek, HANDLE file) {
    return encoder_ == Encoder::kTiff
               ? TiffEncodeInit(&tiff_, width, height, 255, coding, dpi, write, read, seek, file)
               : FaxEncodeInit(&mmr_, width, height, 255, coding, dpi, write, read, seek, file);
  }
  BOOL Init(PosixFile& file, LONG width, LONG height) {
    return Init(width, height, kJaskelCodingMmr, 200, PosixFile::Write, PosixFile::Read, PosixFile::Seek,
                file.handle());
  }
  BOOL Out(const BYTE* rows, LONG count) {
    return encoder_ == Encoder::kTiff ? TiffEncodeOut(&tiff_, rows, count) : FaxEncodeOut(&mmr_, rows, count);
  }
  BOOL Free() { return encoder_ == Encoder::kTiff ? TiffEncodeFree(&tiff_) : FaxEncodeFree(&mmr_); }

 private:
  Encoder encoder_;
  JaskelTiffContext tiff_{};
  JaskelMmrContext mmr_{};
};

constexpr Encoder kEncoders[] = {Encoder::kTiff, Encoder::kMmr};

// Decodes what an encoder wrote for one page of the given size.
std::optional<BilevelPage> DecodeOutput(Encoder encoder, PosixFile& file, std::uint32_t width,
                                        std::uint32_t height) {
  std::filesystem::path path = file.path();
  if (encoder == Encoder::kMmr) {
    path += ".wrapped.tif";
    WriteFile(path, WrapMmrInTiff(file.Contents(), width, height));
  }
  auto pages = ReadTiffPages(path);
  if (!pages || pages->size() != 1) return std::nullopt;
  return std::move(pages->front().pixels);
}

TEST(Encoders, InitRefusesBadArgumentsAndWritesNothing) {
  struct ArgumentCase {
    const char* name;
    LONG width;
    LONG height;
    LONG coding;
    LONG dpi;
    bool null_write;
  };
  constexpr ArgumentCase kCases[] = {
      {"width 0", 0, 10, kJaskelCodingMmr, 200, false},
      {"width -1", -1, 10, kJaskelCodingMmr, 200, false},
      {"width 65536", 65536, 10, kJaskelCodingMmr, 200, false},
      {"height 0", 16, 0, kJaskelCodingMmr, 200, false},
      {"height -5", 16, -5, kJaskelCodingMmr, 200, false},
      {"height 65536", 16, 65536, kJaskelCodingMmr, 200, false},
      {"coding 0", 16, 10, 0, 200, false},
      {"coding 2", 16, 10, 2, 200, false},
      {"dpi 0", 16, 10, kJaskelCodingMmr, 0, false},
      {"dpi -200", 16, 10, kJaskelCodingMmr, -200, false},
      {"no write callback", 16, 10, kJaskelCodingMmr, 200, true},
  };
  for (const Encoder encoder : kEncoders) {
    for (const ArgumentCase& c : kCases) {
      EncoderCalls calls(encoder);
      SCOPED_TRACE(std::string(calls.name()) + ": " + c.name);
      TempFolder folder;
      PosixFile file(folder.path() / "out");
      SetLastError(0);
      EXPECT_FALSE(calls.Init(c.width, c.height, c.coding, c.dpi, c.null_write ? nullptr : PosixFile::Write,
                              PosixFile::Read, PosixFile::Seek, file.handle()));
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
      EXPECT_EQ(file.write_calls, 0u);
      // A failed Init leaves no context to use or free.
      EXPECT_FALSE(calls.Free());
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }
}

TEST(Encoders, NullContextIsRefused) {
  TempFolder folder;
  PosixFile file(folder.path() / "out");
  const BYTE row[2] = {};
  const std::function<BOOL()> kCalls[] = {
      [&] {
        return TiffEncodeInit(nullptr, 16, 1, 255, kJaskelCodingMmr, 200, PosixFile::Write, PosixFile::Read,
                              PosixFile::Seek, file.handle());
      },
      [&] {
        return FaxEncodeInit(nullptr, 16, 1, 255, kJaskelCodingMmr, 200, PosixFile::Write, PosixFile::Read,
                             PosixFile::Seek, file.handle());
      },
      [&] { return TiffEncodeOut(nullptr, row, 1); },
      [&] { return FaxEncodeOut(nullptr, row, 1); },
      [] { return TiffEncodeFree(nullptr); },
      [] { return FaxEncodeFree(nullptr); },
  };
  for (std::size_t i = 0; i < std::size(kCalls); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    SetLastError(0);
    EXPECT_FALSE(kCalls[i]());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(Encoders, LargestDimensionsAreAccepted) {
  struct SizeCase {
    LONG width;
    LONG height;
  };
  constexpr SizeCase kSizes[] = {{65535, 1}, {1, 65535}};
  for (const Encoder encoder : kEncoders) {
    for (const SizeCase& size : kSizes) {
      EncoderCalls calls(encoder);
      SCOPED_TRACE(std::string(calls.name()) + " " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      TempFolder folder;
      PosixFile file(folder.path() / "out");
      ASSERT_TRUE(calls.Init(file, size.width, size.height));
      EXPECT_TRUE(calls.Free());
      const auto decoded = DecodeOutput(encoder, file, static_cast<std::uint32_t>(size.width),
                                        static_cast<std::uint32_t>(size.height));
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->FirstDifference(BilevelPage(size.width, size.height)), "");
    }
  }
}

// A call that would pass the height is refused whole: the page holds the
// rows of the accepted calls only, and later calls that fit still work.
TEST(Encoders, RowsPastTheHeightAreRefusedAndEncodeNothing) {
  for (const Encoder encoder : kEncoders) {
    EncoderCalls calls(encoder);
    SCOPED_TRACE(calls.name());
    TempFolder folder;
    PosixFile file(folder.path() / "out");
    const BilevelPage page = MakeTestPage(90, 10);
    ASSERT_TRUE(calls.Init(file, 90, 10));
    EXPECT_TRUE(calls.Out(page.row(0), 6));
    SetLastError(0);
    EXPECT_FALSE(calls.Out(page.row(6), 5));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(calls.Out(page.row(6), 0));
    EXPECT_TRUE(calls.Out(page.row(6), 4));
    EXPECT_FALSE(calls.Out(page.row(9), 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(calls.Out(page.row(9), -1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(calls.Free());

    const auto decoded = DecodeOutput(encoder, file, 90, 10);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->FirstDifference(page), "");
  }
}

TEST(Encoders, ContextIsValidOnlyFromInitToFree) {
  for (const Encoder encoder : kEncoders) {
    EncoderCalls calls(encoder);
    SCOPED_TRACE(calls.name());
    TempFolder folder;
    PosixFile file(folder.path() / "out");
    const BilevelPage page = MakeTestPage(20, 4);
    // Never initialised (a zeroed block).
    EXPECT_FALSE(calls.Out(page.row(0), 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(calls.Init(file, 20, 4));
    EXPECT_FALSE(calls.Out(nullptr, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(calls.Free());
    // Freed.
    EXPECT_FALSE(calls.Out(page.row(0), 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(calls.Free());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// Each encoder's contexts are its own: a TIFF context is no MMR context.
TEST(Encoders, ContextOfTheOtherEncoderIsRefused) {
  TempFolder folder;
  PosixFile file(folder.path() / "out");
  JaskelTiffContext tiff{};
  ASSERT_TRUE(TiffEncodeInit(&tiff, 16, 2, 255, kJaskelCodingMmr, 200, PosixFile::Write, PosixFile::Read,
                             PosixFile::Seek, file.handle()));
  JaskelMmrContext mmr{};
  std::memcpy(mmr.opaque, tiff.opaque, sizeof(mmr.opaque));
  EXPECT_FALSE(FaxEncodeFree(&mmr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(TiffEncodeFree(&tiff));
}

// Wherever the caller's write first fails (the first byte, the middle of the
// page, its very last byte), some call of the page fails with
// ERROR_WRITE_FAULT, and Free never reports a page that is not whole.
TEST(Encoders, FailingWriteAnywhereFailsThePage) {
  for (const Encoder encoder : kEncoders) {
    SCOPED_TRACE(encoder == Encoder::kTiff ? "TIFF" : "MMR");
    const BilevelPage page = MakeTestPage(1729, 200);
    const EncodeOptions options{200, 16, {}};
    std::uint64_t total = 0;
    {
      TempFolder folder;
      PosixFile file(folder.path() / "out");
      ASSERT_TRUE(EncodePage(encoder, file, page, options).ok());
      total = file.bytes_written;
    }
    const std::uint64_t kBudgets[] = {0, 8, total / 3, total / 2, total - 1};
    for (const std::uint64_t budget : kBudgets) {
      SCOPED_TRACE("write budget " + std::to_string(budget) + " of " + std::to_string(total));
      TempFolder folder;
      PosixFile file(folder.path() / "out");
      file.write_budget = budget;
      const EncodeResult result = EncodePage(encoder, file, page, options);
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(result.error, ERROR_WRITE_FAULT) << "failed in " << result.failed_step;
    }
  }
}

}  // namespace
}  // namespace jaskel::testing
