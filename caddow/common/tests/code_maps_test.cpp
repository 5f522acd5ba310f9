#include "driver_common/code_maps.h"

#include <gtest/gtest.h>

#include "driver_common/paper_tables.h"
#include "settings_test_support.h"

namespace driver_common {
namespace {

struct CodeCase {
  int kind;
  LONG code;
  LONG index;
};

TEST(CodeMaps, CodeToIndexMapsEveryKindAndItsUnknownCodes) {
  test::SettingsEnvironment us(1);
  static constexpr CodeCase kCases[] = {
      // Paper: DMPAPER to row; unknown codes go to the row of own code 0 (A4, row 5).
      {kCodeKindPaper, 1, 0}, {kCodeKindPaper, 9, 5}, {kCodeKindPaper, 37, 15}, {kCodeKindPaper, 70, 7},
      {kCodeKindPaper, 2, 5}, {kCodeKindPaper, -1, 5},
      // Source: bin code to SourceTable index; unknown 0.
      {kCodeKindSource, 7, 0}, {kCodeKindSource, 1, 1}, {kCodeKindSource, 3, 2}, {kCodeKindSource, 2, 3},
      {kCodeKindSource, 257, 4}, {kCodeKindSource, 258, 5}, {kCodeKindSource, 4, 6}, {kCodeKindSource, 11, 7},
      {kCodeKindSource, 15, 0}, {kCodeKindSource, 259, 0},
      // Resolution: print quality to row; unknown 0.
      {kCodeKindResolution, 200, 0}, {kCodeKindResolution, 400, 1}, {kCodeKindResolution, 600, 2},
      {kCodeKindResolution, 300, 0}, {kCodeKindResolution, -2, 0},
      // Code A swaps its ends; code B keeps 1..3 and stores 11 as 4.
      {kCodeKindCodeA, 0, 2}, {kCodeKindCodeA, 1, 1}, {kCodeKindCodeA, 2, 0}, {kCodeKindCodeA, 7, 1},
      {kCodeKindCodeB, 0, 0}, {kCodeKindCodeB, 3, 3}, {kCodeKindCodeB, 11, 4}, {kCodeKindCodeB, 4, 0},
      {9, 1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " code " << c.code);
    EXPECT_EQ(CodeToIndex(c.kind, c.code), c.index);
  }
}

TEST(CodeMaps, IndexToCodeMapsEveryKindAndItsOutOfRangeIndexes) {
  test::SettingsEnvironment metric(0);
  static constexpr CodeCase kCases[] = {
      {kIndexKindBin, 0, 7}, {kIndexKindBin, 3, 2}, {kIndexKindBin, 7, 11},
      {kIndexKindBin, 8, 15}, {kIndexKindBin, -1, 15},  // the roof cassette has no bin of its own
      {kIndexKindSource, 5, 5}, {kIndexKindSource, 8, 0},
      {kIndexKindDmPaper, 0, 1}, {kIndexKindDmPaper, 12, 43}, {kIndexKindDmPaper, 16, 9},  // default row: A4
      {kIndexKindOwnPaper, 1, 12}, {kIndexKindOwnPaper, 15, 15}, {kIndexKindOwnPaper, -3, 0},
      {kIndexKindCodeA, 0, 2}, {kIndexKindCodeA, 2, 0}, {kIndexKindCodeA, 5, 1},
      {kIndexKindCodeB, 2, 2}, {kIndexKindCodeB, 4, 11}, {kIndexKindCodeB, 5, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " index " << c.code);
    EXPECT_EQ(IndexToCode(c.kind, c.code), c.index);
  }
}

TEST(CodeMaps, CodesRoundTripThroughTheirIndexes) {
  test::SettingsEnvironment us(1);
  for (LONG row = 0; row < static_cast<LONG>(kPaperCount); ++row) {
    EXPECT_EQ(CodeToIndex(kCodeKindPaper, IndexToCode(kIndexKindDmPaper, row)), row);
    EXPECT_EQ(GetPaperIndex(IndexToCode(kIndexKindOwnPaper, row)), static_cast<std::size_t>(row));
  }
  for (LONG index = 0; index < 8; ++index) {
    EXPECT_EQ(CodeToIndex(kCodeKindSource, IndexToCode(kIndexKindBin, index)), index);
  }
  for (LONG index = 0; index < 5; ++index) {
    EXPECT_EQ(CodeToIndex(kCodeKindCodeB, IndexToCode(kIndexKindCodeB, index)), index);
  }
  for (LONG index = 0; index < 3; ++index) {
    EXPECT_EQ(CodeToIndex(kCodeKindCodeA, IndexToCode(kIndexKindCodeA, index)), index);
  }
}

TEST(CodeMaps, GetPaperIndexFallsBackToTheLastA4Row) {
  test::SettingsEnvironment us(1);
  EXPECT_EQ(GetPaperIndex(3), 0u);
  EXPECT_EQ(GetPaperIndex(0), 5u);
  EXPECT_EQ(GetPaperIndex(16), 5u);
  EXPECT_EQ(GetPaperIndex(-1), 5u);
}

TEST(CodeMaps, SizeEntriesFollowOrientationAndFallBackToTheDefaultPortrait) {
  struct EntryCase {
    int measure;
    LONG row;
    LONG orientation;
    SHORT width_mm10;
    SHORT length_mm10;
    SHORT rotated;
  };
  static constexpr EntryCase kCases[] = {
      {1, 6, 1, 1480, 2100, 1},  // A5 portrait: the page image is turned on the sheet
      {1, 6, 2, 2100, 1480, 0},
      {1, 0, 2, 2794, 2159, 1},
      {1, 4, 3, 2159, 2794, 0},   // bad orientation: Letter portrait by US measure
      {0, 4, 0, 2100, 2970, 0},   // ... A4 portrait by metric
      {0, 16, 1, 2100, 2970, 0},  // row outside the table
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " orientation " << c.orientation);
    test::SettingsEnvironment environment(c.measure);
    const PAPERSIZEENTRY& entry = GetPaperSizeEntry(c.row, c.orientation);
    EXPECT_EQ(entry.WidthMm10, c.width_mm10);
    EXPECT_EQ(entry.LengthMm10, c.length_mm10);
    EXPECT_EQ(entry.Rotated, c.rotated);
  }
}

TEST(CodeMaps, FitZoomTakesTheSmallerRatioOfThePortraitSizes) {
  test::SettingsEnvironment us(1);
  struct ZoomCase {
    LONG document;
    LONG paper;
    LONG zoom;
  };
  static constexpr ZoomCase kCases[] = {
      {3, 0, 972},    // Letter onto A4: min(2970*1000/2794, 2100*1000/2159)
      {0, 3, 940},    // A4 onto Letter: min(2794*1000/2970, 2159*1000/2100)
      {0, 6, 1414},   // A4 onto A3
      {0, 0, 1000},
      {-1, 0, 1000},
      {3, -1, 1000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.document << " onto " << c.paper);
    EXPECT_EQ(FitZoom(c.document, c.paper), c.zoom);
  }
}

TEST(CodeMaps, ResolutionChoiceReadsTheKnownQualitiesOnly) {
  struct ChoiceCase {
    LONG quality;
    std::optional<LONG> choice;
  };
  const ChoiceCase kCases[] = {{200, 0}, {203, 0}, {300, 1}, {400, 2}, {406, 2}, {600, 3}, {500, std::nullopt},
                               {-2, std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.quality);
    EXPECT_EQ(ResolutionChoiceFromQuality(c.quality), c.choice);
  }
}

}  // namespace
}  // namespace driver_common
