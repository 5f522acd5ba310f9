// PDF stretches rendered on several threads: taken in order, the same draws
// as one thread makes, a stretch that cannot be rendered ends the taking,
// and a queue left half taken stops its workers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_page_bands.h"
#include "pdf_stretch_queue.h"
#include "sample_pdf.h"

namespace faxprint {
namespace {

constexpr DeviceFrame kDevice{1600, 2100, 200, 200};

struct Job {
  std::string file;
  std::vector<PdfPagePlacement> placements;
  std::vector<PdfStretch> stretches;
};

// `pages` sample pages cut into stretches of `rows` rows.
Job SampleJob(int pages, std::uint32_t rows) {
  Job job{sample::MakeSamplePdf(pages), {}, {}};
  const auto placed = PlacePdfPage(sample::kPageWidthPt, sample::kPageHeightPt, kDevice);
  EXPECT_TRUE(placed);
  for (int page = 0; page < pages; ++page) {
    job.placements.push_back(*placed);
    for (std::uint32_t top = 0; top < placed->raster_height_px; top += rows) {
      job.stretches.push_back({page, top, std::min(rows, placed->raster_height_px - top)});
    }
  }
  return job;
}

std::span<const std::uint8_t> Bytes(const std::string& file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

// Every stretch's draws, in the order taken.
std::vector<std::vector<platform::gdi::BitmapDraw>> TakeAll(const Job& job, unsigned threads, std::size_t ahead) {
  PdfStretchQueue queue(Bytes(job.file), kDevice, job.placements, job.stretches, threads, ahead);
  std::vector<std::vector<platform::gdi::BitmapDraw>> taken;
  std::vector<platform::gdi::BitmapDraw> draws;
  std::string error;
  while (queue.Take(draws, error)) taken.push_back(std::move(draws));
  EXPECT_EQ(error, "") << "past the last stretch";
  return taken;
}

TEST(PdfStretchQueue, ThreadsGiveTheDrawsOfOneThreadInOrder) {
  // Stretches of 256 rows: several a page, the last one shorter.
  const Job job = SampleJob(3, 256);
  const auto alone = TakeAll(job, 1, 1);
  ASSERT_EQ(alone.size(), job.stretches.size());
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < alone.size(); ++i) {
    for (const auto& draw : alone[i]) {
      EXPECT_TRUE(draw.IsValid());
      const std::uint32_t first = job.stretches[i].first_row;
      EXPECT_GE(draw.destination.top, DestinationRowOf(job.placements[0], first)) << "stretch " << i;
      EXPECT_LE(draw.destination.bottom, DestinationRowOf(job.placements[0], first + job.stretches[i].rows));
    }
    drawn += alone[i].size();
  }
  EXPECT_GT(drawn, 0u) << "the sample pages hold ink";
  struct Case {
    unsigned threads;
    std::size_t ahead;
  };
  constexpr Case cases[] = {{2, 1}, {4, 2}, {4, 8}, {8, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.ahead) + " ahead");
    EXPECT_TRUE(TakeAll(job, c.threads, c.ahead) == alone);
  }
}

TEST(PdfStretchQueue, AStretchThatCannotBeRenderedEndsTheTaking) {
  Job job = SampleJob(2, 512);
  // Page 5 is not in the file; it comes after the stretches of page 1.
  const std::size_t good = job.stretches.size() / 2;
  job.stretches.insert(job.stretches.begin() + static_cast<std::ptrdiff_t>(good), PdfStretch{4, 0, 64});
  job.placements.resize(5, job.placements[0]);
  PdfStretchQueue queue(Bytes(job.file), kDevice, job.placements, job.stretches, 3, 4);
  std::vector<platform::gdi::BitmapDraw> draws;
  std::string error;
  std::size_t taken = 0;
  while (queue.Take(draws, error)) ++taken;
  EXPECT_EQ(error, "page 5 could not be rendered");
  EXPECT_LE(taken, good) << "nothing after the broken stretch is taken";
  EXPECT_FALSE(queue.Take(draws, error)) << "the failure stays";
  EXPECT_EQ(error, "page 5 could not be rendered");
}

TEST(PdfStretchQueue, AQueueLeftHalfTakenStopsItsWorkers) {
  const Job job = SampleJob(4, 128);
  for (const std::size_t take : {std::size_t{0}, std::size_t{1}, job.stretches.size() / 2}) {
    SCOPED_TRACE("taken " + std::to_string(take));
    PdfStretchQueue queue(Bytes(job.file), kDevice, job.placements, job.stretches, 4, 2);
    std::vector<platform::gdi::BitmapDraw> draws;
    std::string error;
    for (std::size_t i = 0; i < take; ++i) ASSERT_TRUE(queue.Take(draws, error)) << error;
  }  // each queue's destructor returns: its workers have stopped
}

}  // namespace
}  // namespace faxprint
