// Engine surfaces and palettes: creation, row layout, locks, devices,
// erasing, the abort check and handle checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_device.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace {

using platform::gdi::Palette;
using platform::gdi::PaletteOfHandle;

struct LayoutCase {
  const char* what;
  SIZEL size;
  LONG width_bytes;
  ULONG format;
  FLONG flags;
  LONG delta;  // expected lDelta
};

TEST(EngCreateBitmap, LaysOutRowsTopDownOrBottomUpAndZeroed) {
  const LayoutCase cases[] = {
      {"1 bit, bottom-up", {70, 5}, 12, BMF_1BPP, 0, -12},
      {"1 bit, top-down", {70, 5}, 12, BMF_1BPP, BMF_TOPDOWN, 12},
      {"1 bit, the format's own width", {70, 5}, 0, BMF_1BPP, BMF_TOPDOWN, 12},
      {"24 bits, bottom-up", {5, 3}, 16, BMF_24BPP, 0, -16},
      {"24 bits, top-down, wide rows", {5, 3}, 40, BMF_24BPP, BMF_TOPDOWN | BMF_NOZEROINIT, 40},
      {"8 bits", {3, 2}, 4, BMF_8BPP, BMF_TOPDOWN, 4},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    HBITMAP bitmap = EngCreateBitmap(c.size, c.width_bytes, c.format, c.flags, nullptr);
    ASSERT_NE(bitmap, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->hsurf, reinterpret_cast<HSURF>(bitmap));
    EXPECT_EQ(so->iType, STYPE_BITMAP);
    EXPECT_EQ(so->iBitmapFormat, c.format);
    EXPECT_EQ(so->lDelta, c.delta);
    EXPECT_EQ(so->cjBits, static_cast<ULONG>(std::abs(c.delta) * c.size.cy));
    EXPECT_EQ(so->fjBitmap & BMF_TOPDOWN, c.flags & BMF_TOPDOWN);
    auto* bits = static_cast<BYTE*>(so->pvBits);
    auto* top = static_cast<BYTE*>(so->pvScan0);
    EXPECT_EQ(top, c.delta > 0 ? bits : bits + static_cast<std::size_t>(-c.delta) * (c.size.cy - 1))
        << "a bottom-up bitmap's top row is the last in memory";
    EXPECT_EQ(std::vector<BYTE>(bits, bits + so->cjBits), std::vector<BYTE>(so->cjBits, 0));
    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
  }
}

TEST(EngCreateBitmap, UsesTheCallersMemoryAsGiven) {
  std::vector<BYTE> memory(8 * 4, 0x5A);
  HBITMAP bitmap = EngCreateBitmap({30, 4}, 8, BMF_1BPP, BMF_TOPDOWN, memory.data());
  ASSERT_NE(bitmap, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  EXPECT_EQ(so->pvBits, memory.data());
  EXPECT_EQ(so->pvScan0, memory.data());
  EXPECT_EQ(memory, std::vector<BYTE>(8 * 4, 0x5A)) << "the caller's bits are not cleared";
  RECTL rect{0, 1, 8, 2};
  ASSERT_TRUE(EngEraseSurface(so, &rect, 0));
  EXPECT_EQ(memory[8], 0x00);
  EXPECT_EQ(memory[9], 0x5A);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

TEST(EngCreateBitmap, RefusesWhatItCannotHonour) {
  struct Case {
    const char* what;
    SIZEL size;
    LONG width_bytes;
    ULONG format;
    bool own_memory;
  };
  const Case cases[] = {
      {"no width", {0, 4}, 4, BMF_1BPP, false},
      {"negative height", {4, -1}, 4, BMF_1BPP, false},
      {"unknown format", {4, 4}, 4, 9, false},
      {"run-length format", {4, 4}, 4, BMF_8RLE, false},
      {"rows shorter than the pixels", {33, 2}, 4, BMF_1BPP, false},
      {"caller's memory with no width", {8, 2}, 0, BMF_1BPP, true},
      {"more than the engine allocates", {65535, 65535}, 65535 * 4, BMF_32BPP, false},
  };
  std::vector<BYTE> memory(64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(c.size, c.width_bytes, c.format, 0, c.own_memory ? memory.data() : nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(EngSurface, RefusesStaleAndMadeUpHandles) {
  HBITMAP bitmap = EngCreateBitmap({8, 8}, 0, BMF_1BPP, 0, nullptr);
  ASSERT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
  const HSURF handles[] = {reinterpret_cast<HSURF>(bitmap), reinterpret_cast<HSURF>(std::uintptr_t{4}), nullptr};
  for (HSURF handle : handles) {
    SetLastError(0);
    EXPECT_EQ(EngLockSurface(handle), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(EngDeleteSurface(handle));
    EXPECT_FALSE(EngMarkBandingSurface(handle));
  }
}

TEST(EngSurface, KeepsALockedSurfaceReadableAfterItsDelete) {
  HBITMAP bitmap = EngCreateBitmap({16, 2}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  ASSERT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
  RECTL rect{0, 0, 16, 2};
  EXPECT_TRUE(EngEraseSurface(so, &rect, 1));  // the memory is still there (ASan would say otherwise)
  auto* bits = static_cast<BYTE*>(so->pvBits);
  EXPECT_EQ(std::vector<BYTE>(bits, bits + 8), (std::vector<BYTE>{0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}))
      << "16 pixels a row, padded to 4 bytes";
  EngUnlockSurface(so);
}

TEST(EngSurface, TiesADeviceSurfaceToItsDeviceAndAnswersTheAbortFlag) {
  HDEV device = platform::gdi::internal::CreateDevice();
  auto record = platform::gdi::internal::FindDevice(device);
  int pdev_marker = 0;
  record->pdev = reinterpret_cast<DHPDEV>(&pdev_marker);

  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&pdev_marker), {1728, 2200}, BMF_1BPP);
  ASSERT_NE(surface, nullptr);
  SURFOBJ* so = EngLockSurface(surface);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->pvBits, nullptr);
  EXPECT_EQ(so->sizlBitmap.cx, 1728);
  EXPECT_FALSE(EngCheckAbort(so)) << "not tied to a device yet";
  ASSERT_TRUE(EngAssociateSurface(surface, device, HOOK_BITBLT | HOOK_COPYBITS));
  EXPECT_EQ(so->hdev, device);
  EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(&pdev_marker));
  EXPECT_FALSE(EngCheckAbort(so));
  record->aborting = true;
  EXPECT_TRUE(EngCheckAbort(so));
  EXPECT_FALSE(EngAssociateSurface(surface, reinterpret_cast<HDEV>(std::uintptr_t{8}), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(EngMarkBandingSurface(surface));
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(surface));
  platform::gdi::internal::DeleteDevice(device);
}

TEST(EngCreatePalette, MakesEachKindAndRefusesBadOnes) {
  ULONG colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(10, 20, 30)};
  struct Case {
    const char* what;
    ULONG mode;
    ULONG count;
    bool with_colours;
    std::optional<Palette> expected;
  };
  const Case cases[] = {
      {"indexed", PAL_INDEXED, 3, true, Palette::Indexed({RGB(0, 0, 0), RGB(255, 255, 255), RGB(10, 20, 30)})},
      {"RGB", PAL_RGB, 0, false, Palette::Rgb()},
      {"BGR", PAL_BGR, 0, false, Palette::Bgr()},
      {"indexed without colours", PAL_INDEXED, 3, false, std::nullopt},
      {"indexed with none", PAL_INDEXED, 0, true, std::nullopt},
      {"no such kind", 0x40, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HPALETTE palette = EngCreatePalette(c.mode, c.count, c.with_colours ? colours : nullptr, 0, 0, 0);
    if (!c.expected) {
      EXPECT_EQ(palette, nullptr);
      continue;
    }
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(PaletteOfHandle(palette), c.expected);
    EXPECT_TRUE(EngDeletePalette(palette));
    EXPECT_FALSE(EngDeletePalette(palette));
    EXPECT_EQ(PaletteOfHandle(palette), std::nullopt);
  }
  HPALETTE fields = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(PaletteOfHandle(fields)->ToColor(0xF800), RGB(255, 0, 0));
  EXPECT_EQ(PaletteOfHandle(fields)->FromColor(RGB(0, 255, 0)), 0x07E0u);
  EngDeletePalette(fields);
}

}  // namespace
