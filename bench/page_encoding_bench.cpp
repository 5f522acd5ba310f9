// Encoding a page through XChgImage: an A4 sheet at 200 dpi (1728 x 2339) and
// at 600 dpi (4960 x 7016) of text-like strokes, from the page record to the
// PJL data block handed to the spool callback.
//
//   page_encoding_bench [benchmark flags]
//   page_encoding_bench --write-pages DIR   writes the same pages as
//                                           uncompressed TIFF files for tiffcp
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "brimlet/brimlet.h"
#include "brimlet/page_record.h"

namespace {

struct Page {
  int width, height;
  std::vector<BYTE> rows;  // 32-bit padded, 1 = white
};

// Lines of "words": short black strokes of letter height with gaps, as a
// typed letter gives, so the coder sees realistic run lengths.
Page TextLikePage(int width, int height, int dpi) {
  Page page{width, height, std::vector<BYTE>(std::size_t{PageStrideBytes(width)} * height, 0xFF)};
  std::mt19937 random(42);
  const int line_pitch = dpi / 6, letter = dpi / 10, margin = dpi;
  const DWORD stride = PageStrideBytes(width);
  for (int top = margin; top + letter < height - margin; top += line_pitch) {
    int x = margin;
    while (x < width - margin) {
      int word = std::uniform_int_distribution<int>(2, 9)(random) * letter / 2;
      for (int px = x; px < std::min(x + word, width - margin); ++px) {
        // Vertical strokes of letters: every third pixel column of a letter cell is inked.
        if ((px / std::max(1, letter / 6)) % 3 != 0) continue;
        int h = std::uniform_int_distribution<int>(letter / 2, letter)(random);
        for (int y = top + letter - h; y < top + letter; ++y) {
          page.rows[std::size_t{stride} * y + px / 8] &= static_cast<BYTE>(~(0x80 >> (px % 8)));
        }
      }
      x += word + letter;
    }
  }
  return page;
}

std::vector<BYTE> RecordOf(const Page& page, int dpi) {
  PageRecordPrefix prefix{};
  prefix.Info.DevId = PI_DEVID_FAX;
  prefix.Header.Length = static_cast<DWORD>(page.rows.size()) + kPageBmpHeaderSize;
  prefix.Header.Resolution = static_cast<SHORT>(dpi);
  prefix.Header.Width = static_cast<SHORT>(page.width);
  prefix.Header.Height = static_cast<SHORT>(page.height);
  prefix.Header.CopyNum = 1;
  std::vector<BYTE> record(sizeof(prefix) + page.rows.size());
  std::memcpy(record.data(), &prefix, sizeof(prefix));
  std::memcpy(record.data() + sizeof(prefix), page.rows.data(), page.rows.size());
  return record;
}

void DiscardSpool(HANDLE, LPVOID, DWORD size) { benchmark::DoNotOptimize(size); }

void EncodeThroughXChgImage(benchmark::State& state, int width, int height, int dpi) {
  const std::vector<BYTE> record = RecordOf(TextLikePage(width, height, dpi), dpi);
  std::size_t encoded = 0;
  for (auto _ : state) {
    InitializeImage(u"bench", DiscardSpool, nullptr);
    encoded = XChgImage(const_cast<BYTE*>(record.data()), static_cast<DWORD>(record.size()));
    TerminateImage(nullptr);
  }
  state.counters["encoded_bytes"] = static_cast<double>(encoded);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(record.size()));
}

void WriteUncompressedTiff(const std::filesystem::path& path, const Page& page, int dpi) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);  // 1 = white, as the rows are
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height);
  const DWORD stride = PageStrideBytes(page.width);
  for (int y = 0; y < page.height; ++y) {
    TIFFWriteScanline(tiff, const_cast<BYTE*>(page.rows.data() + std::size_t{stride} * y), y, 0);
  }
  TIFFClose(tiff);
}

}  // namespace

BENCHMARK_CAPTURE(EncodeThroughXChgImage, a4_200dpi, 1728, 2339, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeThroughXChgImage, a4_600dpi, 4960, 7016, 600)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-pages") {
    std::filesystem::create_directories(argv[2]);
    WriteUncompressedTiff(std::filesystem::path(argv[2]) / "a4_200dpi.tif", TextLikePage(1728, 2339, 200), 200);
    WriteUncompressedTiff(std::filesystem::path(argv[2]) / "a4_600dpi.tif", TextLikePage(4960, 7016, 600), 600);
    return 0;
  }
  // Temporary page files go to a machine root of the benchmark's own.
  std::string root = (std::filesystem::temp_directory_path() / "norvane-bench-XXXXXX").string();
  if (!::getenv("NORVANE_ROOT") && ::mkdtemp(root.data())) ::setenv("NORVANE_ROOT", root.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
