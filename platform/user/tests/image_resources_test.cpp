// Bitmaps and icons from a module's resources. The image files were written
// by netpbm (ppmtobmp, ppmtowinicon) from pixel texts whose values the cases
// below repeat.
#include <gtest/gtest.h>

#include <cstring>

#include "dib_reader.h"
#include "platform/base/last_error.h"
#include "platform/user/images.h"
#include "platform/user/resource.h"
#include "resource_module.h"

namespace {

using platform::user::DescribeBitmap;
using platform::user::DescribeIcon;
using user_test::ResourceModule;

// The 4 x 2 picture both pixel bitmaps hold, top row first.
constexpr DWORD kPixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                             0xFF000000, 0xFF0A141E, 0xFFC86432, 0xFFFFFF00};

TEST(LoadBitmap, TwentyFourAndFourBitsGiveTheSamePixels) {
  ResourceModule module;
  struct BitmapCase {
    const char* why;
    LPCWSTR name;
  };
  const BitmapCase kBitmaps[] = {{"24 bits", MAKEINTRESOURCEW(151)}, {"4 bits with a colour table", u"PIXELS4"}};
  for (const BitmapCase& bitmap_case : kBitmaps) {
    SCOPED_TRACE(bitmap_case.why);
    HBITMAP bitmap = LoadBitmapW(module.get(), bitmap_case.name);
    ASSERT_NE(bitmap, nullptr);
    BITMAP description{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(description), &description), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(description.bmWidth, 4);
    EXPECT_EQ(description.bmHeight, 2);
    EXPECT_EQ(description.bmBitsPixel, 32);
    EXPECT_EQ(description.bmWidthBytes, 16);
    EXPECT_EQ(description.bmBits, nullptr);
    auto pixels = DescribeBitmap(bitmap);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->argb, std::vector<DWORD>(std::begin(kPixels), std::end(kPixels)));
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST(LoadBitmap, OneBitArrowRowsFromTheTop) {
  ResourceModule module;
  HBITMAP arrow = LoadBitmapW(module.get(), MAKEINTRESOURCEW(201));
  ASSERT_NE(arrow, nullptr);
  auto pixels = DescribeBitmap(arrow);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(pixels->width, 8);
  ASSERT_EQ(pixels->height, 4);
  const char* kRows[] = {"...##...", "..####..", ".######.", "########"};
  for (int y = 0; y < 4; ++y) {
    SCOPED_TRACE(y);
    std::string row;
    for (int x = 0; x < 8; ++x) row += pixels->argb[static_cast<std::size_t>(y * 8 + x)] == 0xFF000000 ? '#' : '.';
    EXPECT_EQ(row, kRows[y]);
  }
  DeleteObject(arrow);
}

TEST(LoadBitmap, ObjectsAndBadNames) {
  ResourceModule module;
  HBITMAP bitmap = LoadBitmapW(module.get(), MAKEINTRESOURCEW(151));
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  BITMAP small{};
  SetLastError(0);
  EXPECT_EQ(GetObjectW(bitmap, 8, &small), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_TRUE(DeleteObject(bitmap));
  SetLastError(0);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetObjectW(bitmap, sizeof(small), &small), 0);
  EXPECT_FALSE(DescribeBitmap(bitmap));

  SetLastError(0);
  EXPECT_EQ(LoadBitmapW(module.get(), MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(32754)), nullptr) << "standard bitmaps are the view's";
}

TEST(LoadIcon, TheStandardSizeWithItsMask) {
  ResourceModule module;
  HICON icon = LoadIconW(module.get(), MAKEINTRESOURCEW(111));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(module.get(), MAKEINTRESOURCEW(111)), icon) << "one shared handle";
  auto pixels = DescribeIcon(icon);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(pixels->width, 32) << "of a 16 and a 32 pixel image, the standard size";
  ASSERT_EQ(pixels->height, 32);
  auto at = [&](int x, int y) { return pixels->argb[static_cast<std::size_t>(y * 32 + x)]; };
  EXPECT_EQ(at(0, 0), 0xFFFF0000u) << "top left red";
  EXPECT_EQ(at(31, 0), 0xFF0000FFu) << "top right blue";
  EXPECT_EQ(at(0, 31), 0xFF0000FFu) << "bottom left blue";
  EXPECT_EQ(at(31, 31) >> 24, 0u) << "bottom right masked out";
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(DescribeIcon(icon)) << "a shared icon stays";

  SetLastError(0);
  EXPECT_EQ(LoadIconW(module.get(), MAKEINTRESOURCEW(112)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(static_cast<UINT_PTR>(0x12340))));
}

TEST(LoadIcon, AReloadedModuleGetsItsIconsAnew) {
  HICON first = nullptr;
  {
    ResourceModule module;
    first = LoadIconW(module.get(), MAKEINTRESOURCEW(111));
  }
  ResourceModule again;
  HICON second = LoadIconW(again.get(), MAKEINTRESOURCEW(111));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(DescribeIcon(first)) << "the old handle still describes its icon";
}

TEST(PackedDib, EveryCutOrDamagedDibIsRefused) {
  ResourceModule module;
  HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(151), RT_BITMAP);
  ASSERT_NE(found, nullptr);
  std::span<const BYTE> dib(static_cast<const BYTE*>(LockResource(LoadResource(module.get(), found))),
                            SizeofResource(module.get(), found));
  ASSERT_TRUE(platform::user::internal::ReadPackedDib(dib, false));
  for (std::size_t size = 0; size < dib.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(platform::user::internal::ReadPackedDib(dib.first(size), false));
  }
  struct Damage {
    const char* why;
    std::size_t offset;
    std::uint32_t value;
    std::size_t width;
  };
  constexpr Damage kDamage[] = {
      {"16 bits a pixel", 14, 16, 2},
      {"compressed", 16, 1, 4},
      {"two planes", 12, 2, 2},
      {"no width", 4, 0, 4},
      {"a huge height", 8, 0x7FFFFFFF, 4},
      {"a header longer than the bytes", 0, 0x1000, 4},
      {"a colour table larger than the bits allow", 32, 300, 4},
  };
  for (const Damage& damage : kDamage) {
    SCOPED_TRACE(damage.why);
    std::vector<BYTE> damaged(dib.begin(), dib.end());
    std::memcpy(damaged.data() + damage.offset, &damage.value, damage.width);
    EXPECT_FALSE(platform::user::internal::ReadPackedDib(damaged, false));
  }
  std::vector<BYTE> odd(dib.begin(), dib.end());
  odd[8] = 3;  // a height of 3: no icon image splits it in two
  EXPECT_FALSE(platform::user::internal::ReadPackedDib(odd, true));
}

}  // namespace
