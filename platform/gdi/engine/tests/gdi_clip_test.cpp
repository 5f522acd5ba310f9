// Clip regions: their banded form, complexity and the enumeration of their
// rectangles in each order and in batches.
#include <gtest/gtest.h>

#include <vector>

#include "gdi_test_images.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace {

using platform::gdi::ClipRegion;

// Every rectangle the enumeration gives, batch by batch of `batch`.
std::vector<RECTL> EnumerateAll(CLIPOBJ* clip, ULONG direction, ULONG batch, std::vector<ULONG>* batch_sizes) {
  std::vector<RECTL> all;
  CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0);
  std::vector<BYTE> buffer(sizeof(ULONG) + batch * sizeof(RECTL));
  BOOL more = TRUE;
  for (int guard = 0; more && guard < 100; ++guard) {
    more = CLIPOBJ_bEnum(clip, static_cast<ULONG>(buffer.size()), reinterpret_cast<ULONG*>(buffer.data()));
    ULONG count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    if (batch_sizes) batch_sizes->push_back(count);
    for (ULONG i = 0; i < count; ++i) {
      RECTL r;
      std::memcpy(&r, buffer.data() + sizeof(ULONG) + i * sizeof(RECTL), sizeof r);
      all.push_back(r);
    }
  }
  return all;
}

TEST(ClipRegion, KeepsTheUnionAsBandsOfDisjointRectangles) {
  struct Case {
    const char* what;
    std::vector<RECTL> input;
    std::vector<RECTL> bands;
    BYTE complexity;
    BYTE fill;
  };
  const Case cases[] = {
      {"nothing", {}, {}, DC_RECT, FC_RECT},
      {"empty rectangles are dropped", {{5, 5, 5, 9}, {1, 1, 3, 1}}, {}, DC_RECT, FC_RECT},
      {"one rectangle", {{1, 2, 5, 6}}, {{1, 2, 5, 6}}, DC_RECT, FC_RECT},
      {"two that overlap become three bands",
       {{0, 0, 4, 4}, {2, 2, 6, 6}},
       {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}},
       DC_COMPLEX,
       FC_RECT4},
      {"side by side in one band, touching spans merged",
       {{0, 0, 2, 3}, {2, 0, 4, 3}, {6, 0, 8, 3}},
       {{0, 0, 4, 3}, {6, 0, 8, 3}},
       DC_COMPLEX,
       FC_RECT4},
      {"stacked with the same spans merge into one",
       {{1, 0, 3, 2}, {1, 2, 3, 5}},
       {{1, 0, 3, 5}},
       DC_RECT,
       FC_RECT},
      {"a frame of five",
       {{0, 0, 9, 2}, {0, 2, 2, 7}, {4, 2, 5, 7}, {7, 2, 9, 7}, {0, 7, 9, 9}},
       {{0, 0, 9, 2}, {0, 2, 2, 7}, {4, 2, 5, 7}, {7, 2, 9, 7}, {0, 7, 9, 9}},
       DC_COMPLEX,
       FC_COMPLEX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipRegion region(c.input);
    EXPECT_EQ(region.rectangles(), c.bands);
    EXPECT_EQ(region.get()->iDComplexity, c.complexity);
    EXPECT_EQ(region.get()->iFComplexity, c.fill);
    EXPECT_EQ(region.get()->iMode, TC_RECTANGLES);
    if (!c.bands.empty()) {
      RECTL bounds = c.bands[0];
      for (const RECTL& r : c.bands) {
        bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
      }
      EXPECT_EQ(region.get()->rclBounds, bounds);
    }
  }
}

TEST(ClipObj, EnumeratesInEachOrder) {
  // Two bands: three rectangles over two.
  std::vector<RECTL> pieces{{0, 0, 2, 2}, {4, 0, 6, 2}, {8, 0, 10, 2}, {1, 5, 3, 8}, {5, 5, 7, 8}};
  ClipRegion region(pieces);
  struct Case {
    ULONG direction;
    std::vector<int> order;  // indexes into pieces
  };
  const Case cases[] = {
      {CD_RIGHTDOWN, {0, 1, 2, 3, 4}}, {CD_LEFTDOWN, {2, 1, 0, 4, 3}}, {CD_RIGHTUP, {3, 4, 0, 1, 2}},
      {CD_LEFTUP, {4, 3, 2, 1, 0}},    {CD_ANY, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    std::vector<RECTL> expected;
    for (int i : c.order) expected.push_back(pieces[static_cast<std::size_t>(i)]);
    EXPECT_EQ(CLIPOBJ_cEnumStart(region.get(), TRUE, CT_RECTANGLES, c.direction, 0), 5u);
    EXPECT_EQ(EnumerateAll(region.get(), c.direction, 64, nullptr), expected);
  }
}

TEST(ClipObj, CountsUpToTheLimitAndEnumeratesInBatches) {
  std::vector<RECTL> pieces;
  for (LONG i = 0; i < 5; ++i) pieces.push_back({10 * i, 0, 10 * i + 5, 4});
  ClipRegion region(pieces);
  struct Case {
    ULONG limit;
    ULONG count;
  };
  const Case limits[] = {{0, 5}, {5, 5}, {9, 5}, {4, CLIPOBJ_COUNT_UNKNOWN}, {1, CLIPOBJ_COUNT_UNKNOWN}};
  for (const Case& c : limits) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(CLIPOBJ_cEnumStart(region.get(), TRUE, CT_RECTANGLES, CD_ANY, c.limit), c.count);
  }
  std::vector<ULONG> batches;
  EXPECT_EQ(EnumerateAll(region.get(), CD_RIGHTDOWN, 2, &batches), pieces);
  EXPECT_EQ(batches, (std::vector<ULONG>{2, 2, 1}));
  batches.clear();
  EnumerateAll(region.get(), CD_RIGHTDOWN, 5, &batches);
  EXPECT_EQ(batches, (std::vector<ULONG>{5})) << "the last batch that holds everything says no more";
}

TEST(ClipObj, EnumeratesASimpleClipAsItsBounds) {
  ClipRegion trivial = ClipRegion::Trivial({0, 0, 30, 20});
  EXPECT_EQ(trivial.get()->iDComplexity, DC_TRIVIAL);
  EXPECT_EQ(CLIPOBJ_cEnumStart(trivial.get(), TRUE, CT_RECTANGLES, CD_ANY, 0), 1u);
  EXPECT_EQ(EnumerateAll(trivial.get(), CD_ANY, 4, nullptr), (std::vector<RECTL>{{0, 0, 30, 20}}));

  // A clip the driver made itself, of one rectangle.
  CLIPOBJ own{};
  own.iDComplexity = DC_RECT;
  own.rclBounds = {3, 4, 5, 6};
  EXPECT_EQ(CLIPOBJ_cEnumStart(&own, TRUE, CT_RECTANGLES, CD_ANY, 0), 1u);
  EXPECT_EQ(EnumerateAll(&own, CD_ANY, 4, nullptr), (std::vector<RECTL>{{3, 4, 5, 6}}));
}

TEST(ClipObj, RefusesWhatItCannotEnumerate) {
  ClipRegion region(std::vector<RECTL>{{0, 0, 1, 1}});
  EXPECT_EQ(CLIPOBJ_cEnumStart(region.get(), TRUE, 2 /* a path */, CD_ANY, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CLIPOBJ_cEnumStart(region.get(), TRUE, CT_RECTANGLES, 5, 0), 0u);
  ULONG small = 0;
  EXPECT_FALSE(CLIPOBJ_bEnum(region.get(), 2, &small));
  // A buffer that holds the count but no rectangle gets a count of 0.
  CLIPOBJ_cEnumStart(region.get(), TRUE, CT_RECTANGLES, CD_ANY, 0);
  ULONG only_count = 99;
  EXPECT_TRUE(CLIPOBJ_bEnum(region.get(), sizeof only_count, &only_count));
  EXPECT_EQ(only_count, 0u);
}

}  // namespace
