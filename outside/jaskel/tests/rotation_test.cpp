// Rotation: quarter turns against a pixel-by-pixel model, at any width, in
// blocks of any size, and the refusals and read failures.
#include <gtest/gtest.h>

#include <cstring>

#include "bilevel_page.h"
#include "jaskel/jaskel.h"
#include "platform/base/last_error.h"
#include "posix_file.h"
#include "temp_folder.h"

namespace jaskel::testing {
namespace {

using platform::testing::TempFolder;

enum class Direction { kRight, kLeft };

const char* NameOf(Direction direction) { return direction == Direction::kRight ? "right" : "left"; }

BOOL TurnOut(Direction direction, JaskelRotateState* state, BYTE* destination, LONG rows) {
  return direction == Direction::kRight ? RotateOut(state, destination, rows)
                                        : LeftRotateOut(state, destination, rows);
}

// The unturned page written into a file, the way the page-image library hands it over.
struct SourceFile {
  SourceFile(const TempFolder& folder, const BilevelPage& source) : file(folder.path() / "unturned.bin") {
    file.Replace(source.bytes());
  }
  // The turned page's height and width are the unturned page's width and height.
  bool Init(JaskelRotateState& state, const BilevelPage& source) {
    return RotateInit(&state, static_cast<LONG>(source.width()), static_cast<LONG>(source.height()),
                      PosixFile::Read, PosixFile::Seek, file.handle());
  }
  PosixFile file;
};

// Turns the whole page, `block_rows` turned rows per call. The destination
// starts as junk (0xA5), so rows or padding left unwritten show.
std::optional<BilevelPage> Turn(Direction direction, const BilevelPage& source, std::uint32_t block_rows) {
  TempFolder folder;
  SourceFile input(folder, source);
  JaskelRotateState state{};
  if (!input.Init(state, source)) return std::nullopt;
  BilevelPage turned(source.height(), source.width());
  std::memset(turned.row(0), 0xA5, turned.bytes().size());
  for (std::uint32_t row = 0; row < turned.height(); row += block_rows) {
    const std::uint32_t count = std::min(block_rows, turned.height() - row);
    if (!TurnOut(direction, &state, turned.row(row), static_cast<LONG>(count))) return std::nullopt;
  }
  return turned;
}

BilevelPage Model(Direction direction, const BilevelPage& source) {
  return direction == Direction::kRight ? TurnRightByPixels(source) : TurnLeftByPixels(source);
}

constexpr Direction kDirections[] = {Direction::kRight, Direction::kLeft};

struct SizeCase {
  std::uint32_t width;
  std::uint32_t height;
};
constexpr SizeCase kSizes[] = {
    {7, 9}, {33, 50}, {1729, 20}, {16, 16}, {64, 8}, {1, 1}, {1, 13}, {13, 1}, {100, 3}, {9, 17},
};

TEST(Rotation, TurnsMatchThePixelModel) {
  for (const SizeCase& size : kSizes) {
    for (const Direction direction : kDirections) {
      SCOPED_TRACE(std::string(NameOf(direction)) + " " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      const BilevelPage source = MakeTestPage(size.width, size.height, size.width + size.height);
      const auto turned = Turn(direction, source, source.width());
      ASSERT_TRUE(turned);
      EXPECT_EQ(turned->FirstDifference(Model(direction, source)), "");
      EXPECT_TRUE(turned->PaddingIsZero());
    }
  }
}

// Every block size walks the same page: blocks inside one byte column,
// blocks that straddle bytes, blocks of the whole width. The narrow page is
// read as whole rows; the very wide one, turned in small blocks, row by row.
TEST(Rotation, BlockwiseOutputEqualsOneCall) {
  struct BlockCase {
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint32_t> blocks;
  };
  const BlockCase kCases[] = {
      {1729, 61, {1, 3, 8, 13, 64, 500, 1729}},
      {40001, 11, {1, 7, 8, 29}},
  };
  for (const BlockCase& c : kCases) {
    const BilevelPage source = MakeTestPage(c.width, c.height);
    for (const Direction direction : kDirections) {
      SCOPED_TRACE(std::string(NameOf(direction)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
      const auto whole = Turn(direction, source, source.width());
      ASSERT_TRUE(whole);
      ASSERT_EQ(whole->bytes(), Model(direction, source).bytes());
      for (const std::uint32_t block : c.blocks) {
        SCOPED_TRACE("in blocks of " + std::to_string(block));
        const auto blockwise = Turn(direction, source, block);
        ASSERT_TRUE(blockwise);
        EXPECT_EQ(blockwise->bytes(), whole->bytes());
      }
    }
  }
}

TEST(Rotation, RightThenLeftIsTheIdentity) {
  constexpr SizeCase kPages[] = {{1729, 37}, {4960, 7016}};  // the second: A4 at 600 dpi
  for (const SizeCase& size : kPages) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const BilevelPage source = MakeTestPage(size.width, size.height, 7, false);
    const auto right = Turn(Direction::kRight, source, 1024);
    ASSERT_TRUE(right);
    const auto back = Turn(Direction::kLeft, *right, 512);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FirstDifference(source), "");
  }
}

TEST(Rotation, InitRefusesBadArguments) {
  TempFolder folder;
  PosixFile file(folder.path() / "unturned.bin");
  struct ArgumentCase {
    const char* name;
    LONG height;
    LONG width;
    bool null_read;
    bool null_seek;
    bool null_state;
  };
  constexpr ArgumentCase kCases[] = {
      {"height 0", 0, 5, false, false, false},       {"width 0", 5, 0, false, false, false},
      {"height -1", -1, 5, false, false, false},     {"width 65536", 5, 65536, false, false, false},
      {"height 65536", 65536, 5, false, false, false}, {"no read callback", 5, 5, true, false, false},
      {"no seek callback", 5, 5, false, true, false}, {"no state", 5, 5, false, false, true},
  };
  for (const ArgumentCase& c : kCases) {
    SCOPED_TRACE(c.name);
    JaskelRotateState state{};
    SetLastError(0);
    EXPECT_FALSE(RotateInit(c.null_state ? nullptr : &state, c.height, c.width, c.null_read ? nullptr : PosixFile::Read,
                            c.null_seek ? nullptr : PosixFile::Seek, file.handle()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The refused state hands out nothing.
    BYTE row[8] = {};
    EXPECT_FALSE(RotateOut(&state, row, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(Rotation, RowsPastTheLastAreRefusedAndNothingIsWritten) {
  TempFolder folder;
  const BilevelPage source = MakeTestPage(20, 12);  // turned: 20 rows of 12 pixels (2 bytes)
  SourceFile input(folder, source);
  const BilevelPage expected = TurnRightByPixels(source);
  JaskelRotateState state{};
  ASSERT_TRUE(input.Init(state, source));

  std::vector<BYTE> rows(21 * 2, 0xA5);
  ASSERT_TRUE(RotateOut(&state, rows.data(), 15));
  const std::vector<BYTE> untouched(rows.begin() + 30, rows.end());
  SetLastError(0);
  EXPECT_FALSE(RotateOut(&state, rows.data() + 30, 6));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(std::vector<BYTE>(rows.begin() + 30, rows.end()), untouched);
  EXPECT_FALSE(RotateOut(&state, rows.data() + 30, -1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(RotateOut(&state, nullptr, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(RotateOut(&state, nullptr, 0));
  // The refused calls did not move the position: the last five rows follow.
  ASSERT_TRUE(RotateOut(&state, rows.data() + 30, 5));
  EXPECT_FALSE(RotateOut(&state, rows.data() + 40, 1));
  EXPECT_TRUE(std::equal(expected.bytes().begin(), expected.bytes().end(), rows.begin()));
}

TEST(Rotation, UninitialisedStateIsRefused) {
  JaskelRotateState state{};
  BYTE row[2] = {};
  for (const Direction direction : kDirections) {
    SCOPED_TRACE(NameOf(direction));
    EXPECT_FALSE(TurnOut(direction, &state, row, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TurnOut(direction, nullptr, row, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// Both turns may be asked of one state; they share its position.
TEST(Rotation, RightAndLeftCallsShareThePosition) {
  TempFolder folder;
  const BilevelPage source = MakeTestPage(24, 10);
  SourceFile input(folder, source);
  JaskelRotateState state{};
  ASSERT_TRUE(input.Init(state, source));
  BilevelPage turned(10, 24);
  ASSERT_TRUE(RotateOut(&state, turned.row(0), 8));
  ASSERT_TRUE(LeftRotateOut(&state, turned.row(8), 16));
  const BilevelPage right = TurnRightByPixels(source);
  const BilevelPage left = TurnLeftByPixels(source);
  for (std::uint32_t y = 0; y < 24; ++y) {
    const BilevelPage& model = y < 8 ? right : left;
    EXPECT_TRUE(std::equal(turned.row(y), turned.row(y) + 2, model.row(y))) << "row " << y;
  }
}

TEST(Rotation, ReadFailuresFailTheCallAndKeepThePosition) {
  TempFolder folder;
  const BilevelPage source = MakeTestPage(40, 30);
  const BilevelPage expected = TurnLeftByPixels(source);
  for (const bool seek_fails : {false, true}) {
    SCOPED_TRACE(seek_fails ? "seek fails" : "read fails");
    SourceFile input(folder, source);
    JaskelRotateState state{};
    ASSERT_TRUE(input.Init(state, source));
    BilevelPage turned(30, 40);
    ASSERT_TRUE(LeftRotateOut(&state, turned.row(0), 10));
    (seek_fails ? input.file.fail_seeks : input.file.fail_reads) = true;
    SetLastError(0);
    EXPECT_FALSE(LeftRotateOut(&state, turned.row(10), 10));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    input.file.fail_seeks = input.file.fail_reads = false;
    ASSERT_TRUE(LeftRotateOut(&state, turned.row(10), 30));
    EXPECT_EQ(turned.bytes(), expected.bytes());
  }
}

TEST(Rotation, FileShorterThanThePageIsAReadFault) {
  // Read as whole rows, and (the wide page, one row at a time) row by row.
  struct ShortCase {
    std::uint32_t width;
    LONG block;
  };
  constexpr ShortCase kCases[] = {{64, 64}, {64, 1}, {40000, 1}};
  for (const ShortCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, block of " + std::to_string(c.block));
    TempFolder folder;
    const BilevelPage source = MakeTestPage(c.width, 20);
    SourceFile input(folder, source);
    auto bytes = source.bytes();
    bytes.resize(bytes.size() - 1);
    input.file.Replace(bytes);
    JaskelRotateState state{};
    ASSERT_TRUE(input.Init(state, source));
    // The left turn starts at the last column, whose last byte is missing.
    std::vector<BYTE> rows(static_cast<std::size_t>(c.block) * 4);
    SetLastError(0);
    EXPECT_FALSE(LeftRotateOut(&state, rows.data(), c.block));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
  }
}

}  // namespace
}  // namespace jaskel::testing
