// The driver host with the test driver: the order of the hooks for a
// whole-page and a banding driver, the drawing calls and their pixels, reset
// DC, abort, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gdi_test_support.h"
#include "platform/gdi/driver_host.h"
#include "platform/gdi/engine.h"
#include "temp_machine_root.h"

namespace {

using gdi_test::DriverModule;
using gdi_test::Lines;
using gdi_test::MakeDevmode;
using gdi_test::PageLines;
using gdi_test::WithoutCrcs;
using platform::gdi::Bitmap;
using platform::gdi::BitmapDraw;
using platform::gdi::DriverHost;
using platform::gdi::Fill;
namespace tgd = test_graphics_driver;

constexpr DWORD kBothHooks = tgd::kHookBitBlt | tgd::kHookCopyBits;

class DriverHostTest : public ::testing::Test {
 protected:
  // A host with an enabled PDEV and surface for the printer "Fax".
  std::unique_ptr<DriverHost> Open(DWORD flags, LONG width = 64, LONG height = 48, LONG band = 20,
                                   std::u16string_view log_address = u"Fax") {
    auto host = DriverHost::Load(gdi_test::DriverPath());
    EXPECT_NE(host, nullptr) << GetLastError();
    if (!host) return nullptr;
    EXPECT_TRUE(host->EnablePdev(MakeDevmode(flags, width, height, band), u"Fax", log_address, nullptr))
        << GetLastError();
    EXPECT_TRUE(host->EnableSurface()) << GetLastError();
    return host;
  }

  // One document of the given pages, each a list of drawing calls.
  void PlayDocument(DriverHost& host, const std::vector<std::vector<BitmapDraw>>& pages) {
    ASSERT_TRUE(host.StartDoc(u"Report", 7)) << GetLastError();
    for (const auto& page : pages) {
      ASSERT_TRUE(host.StartPage()) << GetLastError();
      for (const BitmapDraw& draw : page) ASSERT_TRUE(host.Draw(draw)) << GetLastError();
      ASSERT_TRUE(host.EndPage()) << GetLastError();
    }
    ASSERT_TRUE(host.EndDoc(false)) << GetLastError();
  }

  platform::testing::TempMachineRoot root_;
  DriverModule driver_;
  std::mt19937 random_{99};
};

BitmapDraw Place(Bitmap image, RECTL where) {
  BitmapDraw draw;
  draw.destination = where;
  draw.source = std::move(image);
  return draw;
}

TEST_F(DriverHostTest, CallsAWholePageDriverInGdisOrder) {
  {
    auto host = Open(kBothHooks);
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->is_banding());
    EXPECT_EQ(host->surface_hooks(), HOOK_BITBLT | HOOK_COPYBITS);
    EXPECT_EQ(host->gdi_info().ulHorzRes, 64u);
    PlayDocument(*host, {{Place(gdi_test::RandomBitmap(random_, BMF_1BPP, 10, 6), {5, 3, 15, 9})}, {}});
  }
  std::vector<std::string> expected = {
      "EnableDriver engine=30100",
      "EnablePDEV log=Fax device=Fax printer=0 devmode=240 flags=6 caps=320,312",
      "CompletePDEV",
      "EnableSurface 64x48 hooks=1025",
      "StartDoc doc=Report job=7",
      "StartPage",
      "CopyBits rect=(5,3,15,9) src=fmt1 10x6 at (0,0) crc=* clip=trivial xlate=1",
      "SendPage page 1 crc=*",
      "StartPage",
      "SendPage page 2 crc=*",
      "EndDoc flags=0 abort=0",
      "DisableSurface",
      "DisablePDEV",
      "DisableDriver",
  };
  EXPECT_EQ(WithoutCrcs(Lines(driver_.Log())), expected);
}

TEST_F(DriverHostTest, PlaysABandingPageOncePerBandUntilTheOriginSaysDone) {
  // Bands of 20 rows over 48: origins (0,0), (0,20), (0,40), then x = -1.
  std::vector<BitmapDraw> page = {
      Place(gdi_test::RandomBitmap(random_, BMF_1BPP, 30, 30), {2, 10, 32, 40}),  // in all three bands
      Place(gdi_test::RandomBitmap(random_, BMF_1BPP, 8, 4), {40, 42, 48, 46}),   // in the last only
  };
  auto host = Open(kBothHooks | tgd::kBanding);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->is_banding());
  PlayDocument(*host, {page});
  host.reset();
  std::vector<std::string> lines = WithoutCrcs(Lines(driver_.Log()));
  std::vector<std::string> job(lines.begin() + 4, lines.end() - 3);
  std::vector<std::string> expected = {
      "StartDoc doc=Report job=7",
      "StartPage",
      "StartBanding (0,0)",
      "CopyBits rect=(2,10,32,20) src=fmt1 30x30 at (0,0) crc=* clip=trivial xlate=1",
      "NextBand (0,20)",
      "CopyBits rect=(2,0,32,20) src=fmt1 30x30 at (0,10) crc=* clip=trivial xlate=1",
      "NextBand (0,40)",
      // The first draw ends at row 40: the last band gets only the second.
      "CopyBits rect=(40,2,48,6) src=fmt1 8x4 at (0,0) crc=* clip=trivial xlate=1",
      "NextBand page 1 crc=*",
      "EndDoc flags=0 abort=0",
  };
  EXPECT_EQ(job, expected);
  EXPECT_EQ(lines[3], "EnableSurface 64x20 hooks=1025 banding");

  // The same page on a whole-page surface comes out the same.
  std::vector<std::string> banded = PageLines(Lines(driver_.Log()));
  driver_.Clear();
  auto whole = Open(kBothHooks);
  PlayDocument(*whole, {page});
  whole.reset();
  EXPECT_EQ(PageLines(Lines(driver_.Log())), banded);
}

TEST_F(DriverHostTest, RealizesABrushOnceForAllTheBandsOfItsPage) {
  BitmapDraw draw = Place(gdi_test::RandomBitmap(random_, BMF_1BPP, 64, 48), {0, 0, 64, 48});
  draw.rop3 = 0xF0;
  draw.brush.kind = Fill::Kind::kPattern;
  draw.brush.pattern = gdi_test::RandomBitmap(random_, BMF_1BPP, 8, 8);
  auto host = Open(kBothHooks | tgd::kBanding);
  ASSERT_NE(host, nullptr);
  driver_.Clear();
  PlayDocument(*host, {{draw}});
  std::vector<std::string> lines = Lines(driver_.Log());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("RealizeBrush"); }),
            1);
  std::vector<std::string> origins;
  for (const std::string& line : lines) {
    if (line.starts_with("BitBlt")) origins.push_back(line.substr(line.find("brush=")));
  }
  EXPECT_EQ(origins, (std::vector<std::string>{"brush=pattern 1 org=(0,0)", "brush=pattern 1 org=(0,-20)",
                                               "brush=pattern 1 org=(0,-40)"}))
      << "one realization, the pattern fixed to the page while the bands move";
}

// The page of a one-bit device: what the test driver handed over last.
struct Page {
  LONG width = 0, height = 0, stride = 0;
  std::vector<BYTE> bits;
  ULONG Get(LONG x, LONG y) const {
    return (bits[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
  }
};

Page LastPage(const DriverModule& driver) {
  Page page;
  page.bits = driver.LastPage(&page.width, &page.height, &page.stride);
  return page;
}

// Pixel (x, y) of a one-bit image, and the grey level nearer to white or
// black of a 24-bit one, read here from the bytes.
ULONG ImageBit(const Bitmap& image, LONG x, LONG y) {
  return (image.bits[static_cast<std::size_t>(y) * image.row_bytes() + x / 8] >> (7 - x % 8)) & 1;
}
ULONG ImageMono(const Bitmap& image, LONG x, LONG y) {
  const BYTE* p = image.bits.data() + static_cast<std::size_t>(y) * image.row_bytes() + 3 * x;
  long b = p[0], g = p[1], r = p[2];
  long to_black = r * r + g * g + b * b;
  long to_white = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
  return to_white < to_black ? 1 : 0;
}

TEST_F(DriverHostTest, PlacesScalesMirrorsAndCutsBitmapsOnThePage) {
  struct Case {
    const char* what;
    ULONG format;
    LONG width, height;
    RECTL destination;
    DWORD flags;
  };
  const Case cases[] = {
      {"one bit at its own size", BMF_1BPP, 10, 6, {5, 3, 15, 9}, kBothHooks},
      {"one bit half off the page", BMF_1BPP, 12, 10, {-6, -4, 6, 6}, kBothHooks},
      {"24 bits enlarged", BMF_24BPP, 3, 2, {1, 1, 10, 5}, kBothHooks},
      {"24 bits reduced and mirrored", BMF_24BPP, 20, 16, {30, 20, 20, 12}, kBothHooks},
      {"through DrvBitBlt", BMF_1BPP, 9, 7, {50, 30, 59, 37}, tgd::kHookBitBlt},
      {"by the engine", BMF_24BPP, 7, 5, {0, 40, 14, 48}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap image = gdi_test::RandomBitmap(random_, c.format, c.width, c.height);
    auto host = Open(c.flags);
    ASSERT_NE(host, nullptr);
    PlayDocument(*host, {{Place(image, c.destination)}});
    host.reset();
    Page page = LastPage(driver_);
    ASSERT_EQ(page.width, 64);
    bool mirror_x = c.destination.left > c.destination.right, mirror_y = c.destination.top > c.destination.bottom;
    LONG left = std::min(c.destination.left, c.destination.right);
    LONG right = std::max(c.destination.left, c.destination.right);
    LONG top = std::min(c.destination.top, c.destination.bottom);
    LONG bottom = std::max(c.destination.top, c.destination.bottom);
    for (LONG y = 0; y < 48; ++y) {
      for (LONG x = 0; x < 64; ++x) {
        ULONG expected = 1;  // a white page
        if (x >= left && x < right && y >= top && y < bottom) {
          LONG i = mirror_x ? right - 1 - x : x - left, j = mirror_y ? bottom - 1 - y : y - top;
          // The source pixel under the target pixel's centre.
          LONG sx = static_cast<LONG>((i + 0.5) * c.width / (right - left));
          LONG sy = static_cast<LONG>((j + 0.5) * c.height / (bottom - top));
          expected = c.format == BMF_1BPP ? ImageBit(image, sx, sy) : ImageMono(image, sx, sy);
        }
        ASSERT_EQ(page.Get(x, y), expected) << x << "," << y;
      }
    }
    driver_.Clear();
  }
}

TEST_F(DriverHostTest, ChoosesTheHookBySurfaceFlagsAndRop) {
  Bitmap image = gdi_test::RandomBitmap(random_, BMF_1BPP, 8, 8);
  Bitmap pattern = gdi_test::RandomBitmap(random_, BMF_1BPP, 8, 8);
  BitmapDraw copy = Place(image, {0, 0, 8, 8});
  BitmapDraw invert = copy;
  invert.rop3 = 0x66;
  BitmapDraw patterned = copy;
  patterned.rop3 = 0xF0;
  patterned.brush.kind = Fill::Kind::kPattern;
  patterned.brush.pattern = pattern;
  BitmapDraw solid = copy;
  solid.rop3 = 0xF0;
  solid.brush.kind = Fill::Kind::kSolid;
  solid.brush.color = RGB(250, 250, 250);
  struct Case {
    const char* what;
    DWORD flags;
    BitmapDraw draw;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"a copy to DrvCopyBits", kBothHooks, copy,
       {"CopyBits rect=(0,0,8,8) src=fmt1 8x8 at (0,0) crc=* clip=trivial xlate=1"}},
      {"a copy to DrvBitBlt without HOOK_COPYBITS", tgd::kHookBitBlt, copy,
       {"BitBlt rect=(0,0,8,8) src=fmt1 8x8 at (0,0) crc=* clip=trivial xlate=1 rop=cccc brush=none org=(0,0)"}},
      {"any other ROP to DrvBitBlt", kBothHooks, invert,
       {"BitBlt rect=(0,0,8,8) src=fmt1 8x8 at (0,0) crc=* clip=trivial xlate=1 rop=6666 brush=none org=(0,0)"}},
      {"a pattern realized once by the driver", kBothHooks, patterned,
       {"RealizeBrush 8x8 fmt1 hatch=6 xlate=1",
        "BitBlt rect=(0,0,8,8) src=fmt1 8x8 at (0,0) crc=* clip=trivial xlate=1 rop=f0f0 brush=pattern 1 org=(0,0)"}},
      {"a solid colour in the device's values", kBothHooks, solid,
       {"BitBlt rect=(0,0,8,8) src=fmt1 8x8 at (0,0) crc=* clip=trivial xlate=1 rop=f0f0 brush=solid 00000001 "
        "org=(0,0)"}},
      {"the engine without hooks", 0, invert, {}},
  };
  std::vector<std::string> pages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = Open(c.flags);
    ASSERT_NE(host, nullptr);
    driver_.Clear();
    PlayDocument(*host, {{c.draw}});
    std::vector<std::string> lines = WithoutCrcs(Lines(driver_.Log()));
    // StartDoc, StartPage, the calls, SendPage, EndDoc.
    ASSERT_EQ(lines.size(), c.calls.size() + 4);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end() - 2), c.calls);
    host.reset();
  }
  // The engine's XOR and the driver's XOR (through EngBitBlt) agree.
  driver_.Clear();
  for (DWORD flags : {kBothHooks, DWORD{0}}) {
    auto host = Open(flags);
    PlayDocument(*host, {{invert}});
  }
  std::vector<std::string> both = PageLines(Lines(driver_.Log()));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], both[1]);
}

TEST_F(DriverHostTest, GivesTheDriverItsPalettesColours) {
  Bitmap image = Bitmap::Blank(BMF_1BPP, 4, 4, {RGB(255, 0, 0), RGB(0, 0, 255)});
  auto host = Open(kBothHooks | tgd::kRgbPalette);
  ASSERT_NE(host, nullptr);
  driver_.Clear();
  PlayDocument(*host, {{Place(image, {0, 0, 4, 4})}});
  EXPECT_EQ(WithoutCrcs(Lines(driver_.Log()))[2],
            "CopyBits rect=(0,0,4,4) src=fmt1 4x4 at (0,0) crc=* clip=trivial xlate=2:ff,ff0000")
      << "an indexed source translates to the device's RGB values";
}

TEST_F(DriverHostTest, ResetsTheDeviceBetweenPagesAndGoesOnWithTheDocument) {
  // The new PDEV is told the same output as the old one.
  auto host = Open(kBothHooks, 64, 48, 20, u"LPT1:, Port");
  ASSERT_NE(host, nullptr);
  driver_.Clear();
  ASSERT_TRUE(host->StartDoc(u"Report", 7));
  ASSERT_TRUE(host->StartPage());
  EXPECT_FALSE(host->ResetDevice(MakeDevmode(kBothHooks)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION)) << "not inside a page";
  ASSERT_TRUE(host->EndPage());
  ASSERT_TRUE(host->ResetDevice(MakeDevmode(tgd::kHookBitBlt, 64, 48))) << GetLastError();
  EXPECT_EQ(host->surface_hooks(), HOOK_BITBLT);
  ASSERT_TRUE(host->StartPage());
  ASSERT_TRUE(host->EndPage());
  ASSERT_TRUE(host->EndDoc(false));
  std::vector<std::string> expected = {
      "StartDoc doc=Report job=7",
      "StartPage",
      "SendPage page 1 crc=*",
      "EnablePDEV log=LPT1:, Port device=Fax printer=0 devmode=240 flags=2 caps=320,312",
      "CompletePDEV",
      "ResetPDEV pages=1",
      "DisableSurface",
      "DisablePDEV",
      "EnableSurface 64x48 hooks=1",
      "StartDoc doc=(null) job=0",
      "StartPage",
      "SendPage page 2 crc=*",
      "EndDoc flags=0 abort=0",
  };
  EXPECT_EQ(WithoutCrcs(Lines(driver_.Log())), expected);
}

TEST_F(DriverHostTest, KeepsTheOldDeviceWhenTheDriverRefusesTheReset) {
  auto host = Open(kBothHooks);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->StartDoc(u"Report", 7));
  driver_.Clear();
  EXPECT_FALSE(host->ResetDevice(MakeDevmode(kBothHooks | tgd::kRefuseReset)));
  ASSERT_TRUE(host->StartPage());
  ASSERT_TRUE(host->EndPage());
  std::vector<std::string> expected = {
      "EnablePDEV log=Fax device=Fax printer=0 devmode=240 flags=70 caps=320,312",
      "CompletePDEV",
      "ResetPDEV pages=0",
      "DisablePDEV",
      "StartPage",
      "SendPage page 1 crc=*",
  };
  EXPECT_EQ(WithoutCrcs(Lines(driver_.Log())), expected);
}

TEST_F(DriverHostTest, EndsAnAbortedDocumentWithAbortDoc) {
  struct Case {
    const char* what;
    bool request_abort;
    bool end_here;  // else the host's destruction ends it
    std::string end_line;
  };
  const Case cases[] = {
      {"an abort the driver can see", true, true, "EndDoc flags=1 abort=1"},
      {"an abort without the flag", false, true, "EndDoc flags=1 abort=0"},
      {"a document left open", false, false, "EndDoc flags=1 abort=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = Open(kBothHooks);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->StartDoc(u"Report", 7));
    ASSERT_TRUE(host->StartPage());
    if (c.request_abort) host->RequestAbort();
    driver_.Clear();
    if (c.end_here) {
      ASSERT_TRUE(host->EndDoc(true));
    } else {
      host.reset();
    }
    EXPECT_EQ(Lines(driver_.Log()).at(0), c.end_line);
  }
}

TEST_F(DriverHostTest, RefusesWhatItCannotPlay) {
  // A library without DrvEnableDriver, and no library at all.
  EXPECT_EQ(DriverHost::Load(platform::FromPath(gdi_test::ProgramFolder() / "TestAttach.so")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(DriverHost::Load(platform::FromPath(gdi_test::ProgramFolder() / "NoSuchDriver.so")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  auto host = DriverHost::Load(gdi_test::DriverPath());
  ASSERT_NE(host, nullptr);
  std::vector<BYTE> devmode = MakeDevmode(kBothHooks);
  std::vector<BYTE> short_devmode(devmode.begin(), devmode.end() - 1);  // the private part is cut
  EXPECT_FALSE(host->EnablePdev(short_devmode, u"Fax", u"Fax", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(host->StartDoc(u"Report", 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION)) << "no PDEV yet";

  ASSERT_TRUE(host->EnablePdev(MakeDevmode(kBothHooks | tgd::kFailStartDoc), u"Fax", u"Fax", nullptr));
  ASSERT_TRUE(host->EnableSurface());
  EXPECT_FALSE(host->StartDoc(u"Report", 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the driver's own error";
  EXPECT_FALSE(host->StartPage());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION)) << "no document";

  struct DrawCase {
    const char* what;
    BitmapDraw draw;
  };
  Bitmap good = Bitmap::Blank(BMF_1BPP, 4, 4, {RGB(0, 0, 0), RGB(255, 255, 255)});
  Bitmap short_bits = good;
  short_bits.bits.pop_back();
  BitmapDraw bad_pattern = Place(good, {0, 0, 4, 4});
  bad_pattern.brush.kind = Fill::Kind::kPattern;
  const DrawCase draws[] = {
      {"an empty rectangle", Place(good, {3, 3, 3, 9})},
      {"bits short of the rows", Place(short_bits, {0, 0, 4, 4})},
      {"a pattern brush without a pattern", bad_pattern},
  };
  auto open = Open(kBothHooks);
  ASSERT_TRUE(open->StartDoc(u"Report", 7));
  ASSERT_TRUE(open->StartPage());
  for (const DrawCase& c : draws) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(open->Draw(c.draw));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
