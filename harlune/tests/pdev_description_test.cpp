// GDIINFO and DEVINFO by paper, resolution and scaling, with values worked
// out by hand from the measurements of the paper table.
#include "device_description.h"

#include <gtest/gtest.h>

namespace harlune {
namespace {

constexpr std::size_t kA4Row = 5;

TEST(DeviceDescription, UnscaledA4ByResolution) {
  struct Case {
    LONG dpi;
    LONG p, q;          // logical page
    ULONG mm_w, mm_h;
    LONG offset;
    LONG phys_w, phys_h;
    ULONG aspect_xy;
    LONG den_style;
  };
  constexpr Case kCases[] = {
      {200, 1582, 2268, 200, 287, 36, 1654, 2340, 282, 8},
      {400, 3164, 4536, 200, 287, 72, 3308, 4680, 565, 16},
      {600, 4746, 6804, 200, 287, 108, 4962, 7020, 848, 24},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dpi);
    const PageGeometry doc = ComputePageGeometry(kA4Row, false, c.dpi);
    DescriptionInputs in;
    in.document = &doc;
    in.print_quality = static_cast<SHORT>(c.dpi);
    in.y_resolution = static_cast<SHORT>(c.dpi);
    const GDIINFO info = BuildGdiInfo(in);
    EXPECT_EQ(info.ulVersion, 0x400u);
    EXPECT_EQ(info.ulTechnology, DT_RASPRINTER);
    EXPECT_EQ(info.ulHorzRes, static_cast<ULONG>(c.p));
    EXPECT_EQ(info.ulVertRes, static_cast<ULONG>(c.q));
    EXPECT_EQ(info.ulHorzSize, c.mm_w);
    EXPECT_EQ(info.ulVertSize, c.mm_h);
    EXPECT_EQ(info.ptlPhysOffset.x, c.offset);
    EXPECT_EQ(info.ptlPhysOffset.y, c.offset);
    EXPECT_EQ(info.szlPhysSize.cx, c.phys_w);
    EXPECT_EQ(info.szlPhysSize.cy, c.phys_h);
    EXPECT_EQ(info.ulLogPixelsX, static_cast<ULONG>(c.dpi));
    EXPECT_EQ(info.ulAspectXY, c.aspect_xy);
    EXPECT_EQ(info.denStyleStep, c.den_style);
    EXPECT_EQ(info.cBitsPixel, 24u);
    EXPECT_EQ(info.ulNumColors, 256u);
    EXPECT_EQ(info.ulHTPatternSize, HT_PATSIZE_6x6_M);
    EXPECT_EQ(info.flHTFlags, HT_FLAG_HAS_BLACK_DYE);
    EXPECT_EQ(info.ciDevice.Red.x, 6380);
    EXPECT_EQ(info.ciDevice.MagentaInYellowDye, 10000);
  }
}

// 4-up A4 at 200 dpi: each cell 719 x 1062 pixels, so Z = 454 per mille.
TEST(DeviceDescription, ScaledFourUpPage) {
  const PageGeometry doc = ComputePageGeometry(kA4Row, false, 200);
  const LONG zoom = ZoomOnSheet(doc, doc, NupGrid{2, 2}, 4);
  ASSERT_EQ(zoom, 454);
  DescriptionInputs in;
  in.document = &doc;
  in.zoom = zoom;
  in.scaled = true;
  in.pages_per_sheet = 4;
  const GDIINFO info = BuildGdiInfo(in);
  EXPECT_EQ(info.ulHorzSize, 90u);
  EXPECT_EQ(info.ulVertSize, 130u);
  EXPECT_EQ(info.ulHorzRes, 718u);
  EXPECT_EQ(info.ulVertRes, 1029u);
  EXPECT_EQ(info.ptlPhysOffset.x, 16);
  EXPECT_EQ(info.szlPhysSize.cx, 750);
  EXPECT_EQ(info.szlPhysSize.cy, 1061);
  EXPECT_EQ(info.ulLogPixelsX, 90u);
  in.pages_per_sheet = 8;
  EXPECT_EQ(BuildGdiInfo(in).ptlPhysOffset.x, 15) << "8 pages a sheet take one pixel off the offset";
}

TEST(DeviceDescription, SurfaceSettingVariant) {
  const PageGeometry doc = ComputePageGeometry(kA4Row, false, 400);
  DescriptionInputs in;
  in.document = &doc;
  in.surface24 = true;
  in.print_quality = 400;
  in.y_resolution = 400;
  in.scale_percent = 99;
  const GDIINFO info = BuildGdiInfo(in);
  EXPECT_EQ(info.cBitsPixel, 1u);
  EXPECT_EQ(info.ulNumColors, 8u);
  EXPECT_EQ(info.ulNumPalReg, 256u);
  EXPECT_EQ(info.denStyleStep, 16);
  EXPECT_EQ(info.ulDevicePelsDPI, 396u);
  EXPECT_EQ(info.ulHTPatternSize, HT_PATSIZE_16x16_M);
  EXPECT_EQ(info.flHTFlags, 0x28Au);
  EXPECT_EQ(info.ulPanningHorzRes, info.ulHorzSize);
  EXPECT_EQ(info.ulPanningVertRes, info.ulVertSize);
  EXPECT_EQ(info.ciDevice.Green.y, 7100);
  EXPECT_EQ(info.ciDevice.Cyan.x, 0);
  EXPECT_EQ(info.ciDevice.BlueGamma, 20000);
}

TEST(DeviceDescription, DevInfoFontsAndCaps) {
  struct Case {
    bool surface24;
    SHORT dpi;
    LONG height;
    FLONG caps;
  };
  constexpr Case kCases[] = {{false, 200, -28, 0x811C}, {false, 400, -56, 0x811C}, {true, 600, -83, 0x11C}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dpi);
    const DEVINFO info = BuildDevInfo(c.surface24, c.dpi);
    EXPECT_EQ(info.flGraphicsCaps, c.caps);
    EXPECT_EQ(info.lfDefaultFont.lfHeight, c.height);
    EXPECT_EQ(info.lfDefaultFont.lfWeight, 400);
    EXPECT_EQ(info.lfDefaultFont.lfCharSet, 128);
    EXPECT_EQ(info.lfDefaultFont.lfPitchAndFamily, 0x31);
    EXPECT_EQ(info.lfDefaultFont.lfFaceName[0], u'\0');
    EXPECT_EQ(info.iDitherFormat, BMF_24BPP);
    EXPECT_EQ(info.lfAnsiVarFont.lfPitchAndFamily, c.surface24 ? 0x21 : 0x31);
    EXPECT_EQ(std::u16string(info.lfAnsiFixFont.lfFaceName), c.surface24 ? u"CG Times (WN)" : u"");
  }
}

}  // namespace
}  // namespace harlune
