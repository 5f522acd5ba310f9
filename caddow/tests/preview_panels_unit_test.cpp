// The preview panels drawn for a table of settings and compared pixel for
// pixel with the reference pictures kept beside this test; each rendering is
// kept as a PNG in the build tree (preview-pictures/) to be looked at. The
// summary's value texts, a missing bitmap, and the panels as the Paper page
// paints them through WM_DRAWITEM.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "driver_common/default_settings.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/user/drawing.h"
#include "preview_panels.h"

namespace caddow {
namespace {

// The panels' client sizes on the pages (104 x 118 and 104 x 90 dialog
// units of an 8-point font).
constexpr SIZE kSummarySize{156, 191};
constexpr SIZE kFinishSize{156, 146};
constexpr COLORREF kPageFace = 0xF0F0F0;

struct Rendering {
  int width = 0, height = 0;
  std::vector<DWORD> argb;
};

// The pictures are the test program's own resources (it links the plug-in's).
HMODULE Pictures() { return GetModuleHandleW(nullptr); }

Rendering Render(PanelKind kind, SIZE size, const DRVSETTINGS& settings, std::optional<DWORD> optional_function,
                 HMODULE module = Pictures()) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH face = CreateSolidBrush(kPageFace);
  RECT all{0, 0, size.cx, size.cy};
  FillRect(dc, &all, face);
  DeleteObject(face);
  PaintPanel(nullptr, dc, size, kind, settings, optional_function, module);
  Rendering rendering;
  rendering.width = size.cx;
  rendering.height = size.cy;
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) rendering.argb.push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return rendering;
}

bool WritePng(const std::filesystem::path& path, const Rendering& rendering) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rendering.width);
  image.height = static_cast<png_uint_32>(rendering.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb;
  for (DWORD color : rendering.argb) rgb.insert(rgb.end(), {GetRValue(color), GetGValue(color), GetBValue(color)});
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::optional<Rendering> ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Rendering rendering;
  rendering.width = static_cast<int>(image.width);
  rendering.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) rendering.argb.push_back(RGB(rgb[i], rgb[i + 1], rgb[i + 2]));
  return rendering;
}

// Compares with the reference picture and keeps the rendering for a person.
void ExpectLikeReference(const std::string& name, const Rendering& rendering) {
  const std::filesystem::path kept = std::filesystem::path(PREVIEW_PICTURES) / (name + ".png");
  std::filesystem::create_directories(kept.parent_path());
  ASSERT_TRUE(WritePng(kept, rendering));
  const std::filesystem::path reference = std::filesystem::path(PREVIEW_REFERENCES) / (name + ".png");
  std::optional<Rendering> expected = ReadPng(reference);
  ASSERT_TRUE(expected) << "no reference picture " << reference << "; the rendering is " << kept;
  ASSERT_EQ(expected->width, rendering.width);
  ASSERT_EQ(expected->height, rendering.height);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < rendering.argb.size(); ++i) differing += expected->argb[i] != rendering.argb[i];
  EXPECT_EQ(differing, 0u) << name << " differs from " << reference << "; the rendering is " << kept;
}

DRVSETTINGS Defaults() {
  DRVSETTINGS settings;
  driver_common::SetDefaultSettings(settings);
  return settings;
}

struct PreviewCase {
  const char* name;
  void (*adjust)(DRVBLOCKS& b);
};

TEST(PreviewPanels, FinishPictureForEachLayoutMatchesItsReference) {
  const PreviewCase cases[] = {
      {"finish-single-portrait", [](DRVBLOCKS&) {}},
      {"finish-single-landscape", [](DRVBLOCKS& b) { b.Orientation = 2; }},
      {"finish-2up-portrait", [](DRVBLOCKS& b) { b.Nup = 1; }},
      {"finish-4up-down-then-right-borders", [](DRVBLOCKS& b) { b.Nup = 3; b.NupOrder = 1; b.NupBorder = 1; }},
      {"finish-8up-landscape-mirrored", [](DRVBLOCKS& b) { b.Nup = 5; b.Orientation = 2; b.NupOrder = 2; }},
      {"finish-duplex-2up", [](DRVBLOCKS& b) { b.Nup = 1; b.Duplex = 1; }},
      {"finish-duplex-2up-turned", [](DRVBLOCKS& b) { b.Nup = 1; b.Duplex = 1; b.Rotate180 = 1; }},
      {"finish-booklet-bound-left", [](DRVBLOCKS& b) { b.BookletPaper = 1; b.BindingPosition = 1; }},
      {"finish-cover-staple-punch",
       [](DRVBLOCKS& b) {
         b.CoverSheet = 1;
         b.Duplex = 1;
         b.BindingEdge = 1;
         b.Staple = 1;
         b.StaplePosition = 1;
         b.Punch = 1;
         b.PunchKind = 2;
       }},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    DRVSETTINGS settings = Defaults();
    c.adjust(settings.Blocks);
    ExpectLikeReference(c.name, Render(PanelKind::kFinish, kFinishSize, settings, std::nullopt));
  }
}

TEST(PreviewPanels, SummaryForEachSettingMatchesItsReference) {
  struct SummaryCase {
    const char* name;
    void (*adjust)(DRVBLOCKS& b);
    std::optional<DWORD> optional_function;
  };
  const SummaryCase cases[] = {
      {"summary-defaults", [](DRVBLOCKS&) {}, std::nullopt},
      {"summary-extended-functions", [](DRVBLOCKS& b) { b.SuccessDialog = 1; b.JobType = 1; }, 1},
      {"summary-a5-on-a4-at-half-size",
       [](DRVBLOCKS& b) {
         b.DocumentSize = 1;
         b.PaperSize = 0;
         b.Zoom = 500;
         b.Resolution = 3;
         b.SimpleMode = 1;
       },
       0},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    DRVSETTINGS settings = Defaults();
    c.adjust(settings.Blocks);
    ExpectLikeReference(c.name, Render(PanelKind::kSummary, kSummarySize, settings, c.optional_function));
  }
}

TEST(PreviewPanels, SummaryValuesFollowTheSettings) {
  DRVSETTINGS settings = Defaults();
  DRVBLOCKS& b = settings.Blocks;
  b.DocumentSize = 1;  // A5
  b.PaperSize = -1;
  b.Zoom = 1000;
  b.Density = 3;
  struct Case {
    UINT item;
    std::u16string text;
  };
  const Case cases[] = {
      {13052, u"A5"}, {13053, u"A5"}, {13054, u"100 %"}, {13070, u"200 x 200 dpi"},
      {13064, u"Advanced Mode"}, {13065, u"Send"}, {13066, u"Off"}, {13071, u"+3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::u16string text;
    ASSERT_TRUE(SummaryValueText(settings, c.item, text));
    EXPECT_EQ(text, c.text);
  }
  std::u16string none;
  b.DocumentSize = 16;  // a code without a short name
  EXPECT_FALSE(SummaryValueText(settings, 13052, none));
  EXPECT_FALSE(SummaryValueText(settings, 13060, none)) << "the paper source has no text here";
}

TEST(PreviewPanels, MissingBitmapsLeaveTheirPlaceEmptyAndTheRestIsDrawn) {
  const DRVSETTINGS settings = Defaults();
  // A module without the pictures: the panel keeps its edges, fill and texts.
  const Rendering without = Render(PanelKind::kFinish, kFinishSize, settings, std::nullopt,
                                   reinterpret_cast<HMODULE>(&Defaults));
  const Rendering with = Render(PanelKind::kFinish, kFinishSize, settings, std::nullopt);
  EXPECT_EQ(without.argb[0], with.argb[0]);
  EXPECT_EQ(without.argb[static_cast<std::size_t>(kFinishSize.cx) * 93 + 78], kPanelFill) << "no sheet drawn";
  EXPECT_NE(with.argb[static_cast<std::size_t>(kFinishSize.cx) * 93 + 78], kPanelFill) << "the sheet";
}

}  // namespace
}  // namespace caddow
