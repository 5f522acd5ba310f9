// DrvEnableSurface and DrvDisableSurface through the engine's real services:
// the buffers, the surface format, its hooks and the banding mark.
#include <gtest/gtest.h>

#include "gdi_device.h"
#include "gdi_surface.h"
#include "pdev_registry.h"
#include "pdev_test_support.h"
#include "platform/base/memory.h"
#include "platform/gdi/engine.h"
#include "raster/blit_decisions.h"
#include "surface_hooks.h"
#include "temp_bitmap.h"

namespace harlune {
namespace {

using test::DefaultDevMode;

class PdevSurfaceTest : public test::QueueFixture {
 protected:
  void SetUp() override {
    QueueFixture::SetUp();
    device_ = platform::gdi::internal::CreateDevice();
  }
  void TearDown() override {
    platform::gdi::internal::DeleteDevice(device_);
    QueueFixture::TearDown();
  }
  // What GDI does between DrvEnablePDEV and DrvCompletePDEV: the engine
  // device learns its PDEV, so that surfaces tied to it carry it.
  void Complete(PDEV* pdev) {
    platform::gdi::internal::FindDevice(device_)->pdev = reinterpret_cast<DHPDEV>(pdev);
    DrvCompletePDEV(reinterpret_cast<DHPDEV>(pdev), device_);
  }
  HDEV device_ = nullptr;
};

TEST_F(PdevSurfaceTest, SurfaceFormatHooksBuffersAndBanding) {
  struct Case {
    const char* name;
    LONG zoom;
    LONG graphic_enhanced;
    LONG paint;
    ULONG format;
    bool banding;
  };
  constexpr Case kCases[] = {
      {"zoom computed for one page a sheet", 1000, 0, 0, BMF_1BPP, false},
      {"zoom setting taken", 800, 0, 0, BMF_1BPP, true},
      {"zoom setting taken while Paint was the caller", 800, 0, 1, BMF_1BPP, false},
      {"24-bit surface setting", 800, 1, 0, BMF_24BPP, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto devmode = DefaultDevMode();
    devmode->Blocks.Zoom = c.zoom;
    devmode->Blocks.GraphicEnhanced = c.graphic_enhanced;
    devmode->Blocks.PaintCaller = c.paint;
    PDEV* pdev = Enable(tcp_queue_.handle(), devmode.get());
    ASSERT_NE(pdev, nullptr);
    Complete(pdev);
    EXPECT_EQ(pdev->engine_device, device_);
    HSURF surface = DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev));
    ASSERT_NE(surface, nullptr);
    const SIZE_T bitmap_bytes = static_cast<SIZE_T>(pdev->row_bytes) * pdev->sheet_size.cy;
    EXPECT_EQ(bitmap_bytes, 216u * 2276u);
    EXPECT_EQ(LocalSize(pdev->page_bitmap), 2 * bitmap_bytes);
    EXPECT_EQ(LocalSize(pdev->stroke_mask), bitmap_bytes);
    auto record = platform::gdi::internal::FindSurface(surface);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hooks, 0x4FBu);
    EXPECT_EQ(record->banding, c.banding);
    EXPECT_EQ(record->object.iBitmapFormat, c.format);
    EXPECT_EQ(record->object.sizlBitmap.cx, 1728);
    EXPECT_EQ(record->object.dhpdev, reinterpret_cast<DHPDEV>(pdev));
    // The first hook points the surface's bits at the page buffer.
    SURFOBJ* so = EngLockSurface(surface);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(ValidatePdev(so), pdev);
    EXPECT_EQ(so->pvBits, pdev->page_bitmap);
    EXPECT_EQ(so->lDelta, 216);
    EngUnlockSurface(so);
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
    EXPECT_EQ(pdev->page_bitmap, nullptr);
    EXPECT_EQ(pdev->stroke_mask, nullptr);
    EXPECT_EQ(platform::gdi::internal::FindSurface(surface), nullptr);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  }
}

// A page buffer handed to another PDEV is not freed by the one that gave it.
TEST_F(PdevSurfaceTest, HandedOverBufferOutlivesTheSurface) {
  PDEV* pdev = Enable(tcp_queue_.handle(), DefaultDevMode().get());
  ASSERT_NE(pdev, nullptr);
  Complete(pdev);
  ASSERT_NE(DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev)), nullptr);
  BYTE* buffer = pdev->page_bitmap;
  pdev->page_buffer_handed_over = true;
  DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
  EXPECT_FALSE(pdev->page_buffer_handed_over);
  EXPECT_EQ(pdev->page_bitmap, nullptr);
  EXPECT_EQ(LocalFree(buffer), nullptr) << "the buffer is still allocated";
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// The temporary bitmap wraps memory of the caller's with rows rounded to 4 bytes.
TEST(TempBitmap, WrapsCallerMemoryByFormat) {
  struct Case {
    ULONG format;
    ULONG bits;
    LONG delta;
  };
  constexpr Case kCases[] = {{BMF_1BPP, 1, 8}, {BMF_8BPP, 8, 40}, {BMF_24BPP, 24, 120}, {BMF_32BPP, 32, 160}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(raster::BitsPerPixelOfFormat(c.format), static_cast<int>(c.bits));
    std::vector<BYTE> memory(static_cast<std::size_t>(c.delta) * 3);
    TempEngineBitmap bitmap({40, 3}, c.format, nullptr, memory.data());
    ASSERT_NE(bitmap.surface(), nullptr);
    EXPECT_EQ(bitmap.surface()->lDelta, c.delta);
    EXPECT_EQ(bitmap.surface()->pvScan0, memory.data());
  }
  EXPECT_EQ(TempEngineBitmap({40, 3}, 99, nullptr, nullptr).surface(), nullptr);
}

TEST(TempBitmap, IntersectsRectangles) {
  struct Case {
    RECTL rect;
    RECTL bounds;
    RECTL expected;
    BOOL non_empty;
  };
  constexpr Case kCases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, TRUE},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, FALSE},
      {{-5, -5, 3, 30}, {0, 0, 8, 8}, {0, 0, 3, 8}, TRUE},
  };
  for (const Case& c : kCases) {
    RECTL rect = c.rect;
    EXPECT_EQ(IntersectRect(rect, c.bounds), c.non_empty);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
}

}  // namespace
}  // namespace harlune
