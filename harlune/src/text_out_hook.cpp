// DrvTextOut: the opaque and extra rectangles through the driver's blit,
// then every glyph bitmap of an engine-rasterized font through the scaler,
// with 0 bits transparent, into each clip rectangle.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "brush_lookup.h"
#include "clip_batches.h"
#include "driver_hooks.h"
#include "glyph_image.h"
#include "pdev_registry.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "raster/raster_engine.h"
#include "temp_bitmap.h"
#include "text_stretch_blt.h"

namespace harlune {
namespace {

constexpr ULONG kWhiteColour = 0xFFFFFF;
constexpr ULONG kBlackColour = 0x000000;
constexpr ULONG kGlyphRop = 0x00CC0020;  // ROP3 0xCC (source copy) in bits 16 to 23


bool IsListEnd(const RECTL& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }


// The rectangles each of which draws the string once; nothing when the job
// is aborted during the enumeration.
std::optional<std::vector<RECTL>> ClipRectanglesOf(PDEV& pdev, SURFOBJ* surface, CLIPOBJ* clip,
                                                   const STROBJ& string) {
  const BYTE kind = clip == nullptr ? DC_TRIVIAL : clip->iDComplexity;
  if (kind == DC_TRIVIAL) return std::vector<RECTL>{string.rclBkGround};
  if (kind == DC_RECT) return std::vector<RECTL>{clip->rclBounds};
  std::vector<RECTL> rectangles;
  const bool complete = ForEachClipBatch(
      clip, [&] { return PdevAborting(pdev, surface); },
      [&](std::span<const RECTL> batch) {
        rectangles.insert(rectangles.end(), batch.begin(), batch.end());
        return true;
      });
  if (!complete) return std::nullopt;
  return rectangles;
}

// Where the glyphs of one call stand: the given positions, or for a
// fixed-pitch string the first given position advanced by the character
// increment along the string's direction (backwards when reversed).
class GlyphPlacer {
 public:
  explicit GlyphPlacer(const STROBJ& string) {
    if (string.ulCharInc == 0) return;
    const std::int64_t step = (string.flAccel & SO_REVERSED) != 0 ? -std::int64_t{string.ulCharInc}
                                                                   : std::int64_t{string.ulCharInc};
    if ((string.flAccel & SO_VERTICAL) != 0) {
      step_y_ = step;
    } else {
      step_x_ = step;
    }
    fixed_pitch_ = true;
  }
  void Place(const POINTL& given, std::int64_t& x, std::int64_t& y) {
    if (!fixed_pitch_ || first_) {
      x_ = given.x;
      y_ = given.y;
      first_ = false;
    } else {
      x_ += step_x_;
      y_ += step_y_;
    }
    x = x_;
    y = y_;
  }

 private:
  bool fixed_pitch_ = false;
  bool first_ = true;
  std::int64_t step_x_ = 0, step_y_ = 0, x_ = 0, y_ = 0;
};

// The glyph bitmap of one position: the one the position carries, else the
// font's (FONTOBJ_cGetGlyphs).
const GLYPHBITS* GlyphBitsOf(FONTOBJ* font, GLYPHPOS& position) {
  if (position.pgdf != nullptr && position.pgdf->pgb != nullptr) return position.pgdf->pgb;
  PVOID fetched = nullptr;
  HGLYPH handle = position.hg;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, &fetched) != 1 || fetched == nullptr) return nullptr;
  return static_cast<const GLYPHDATA*>(fetched)->gdf.pgb;
}

struct TextCall {
  PDEV& pdev;
  SURFOBJ* surface;
  FONTOBJ* font;
  const std::vector<RECTL>& clips;
  ULONG palette[2];  // index 0 the background, index 1 the foreground
};

// DrawGlyph draws one glyph, cut to each clip rectangle; false when its
// bitmap could not be had or drawn.
bool DrawGlyph(TextCall& call, GLYPHPOS& position, std::int64_t x, std::int64_t y) {
  const GLYPHBITS* glyph = GlyphBitsOf(call.font, position);
  GlyphImage image = ReadGlyphImage(glyph);
  if (image.read == GlyphRead::kBlank) return true;
  if (image.read == GlyphRead::kRefused) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::int64_t left = x + glyph->ptlOrigin.x;
  const std::int64_t top = y + glyph->ptlOrigin.y;
  const std::int64_t right = left + image.size.cx;
  const std::int64_t bottom = top + image.size.cy;

  TempEngineBitmap source(image.size, BMF_1BPP, nullptr, image.rows.data());  // borrows the rows
  if (source.surface() == nullptr) return false;
  for (const RECTL& clip : call.clips) {
    const std::int64_t l = std::max<std::int64_t>(left, clip.left);
    const std::int64_t t = std::max<std::int64_t>(top, clip.top);
    const std::int64_t r = std::min<std::int64_t>(right, clip.right);
    const std::int64_t b = std::min<std::int64_t>(bottom, clip.bottom);
    if (l >= r || t >= b) continue;
    RECTL dest{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    RECTL from{static_cast<LONG>(l - left), static_cast<LONG>(t - top), static_cast<LONG>(r - left),
               static_cast<LONG>(b - top)};
    if (!TextStretchBlt(call.surface, source.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &from,
                        nullptr, 0, call.palette, nullptr, kGlyphRop, kStretchTransparentZeroBits)) {
      return false;
    }
  }
  return true;
}

// DrawGlyphs walks the string's positions (ready in pgp, else enumerated
// batch by batch) and draws each; true when all cGlyphs were drawn.
bool DrawGlyphs(TextCall& call, STROBJ& string) {
  GlyphPlacer placer(string);
  ULONG drawn = 0;
  const auto draw_batch = [&](GLYPHPOS* positions, ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
      std::int64_t x = 0, y = 0;
      placer.Place(positions[i].ptl, x, y);
      if (!DrawGlyph(call, positions[i], x, y)) return false;
      ++drawn;
    }
    return true;
  };
  if (string.pgp != nullptr) return draw_batch(string.pgp, string.cGlyphs);
  STROBJ_vEnumStart(&string);
  bool more = true;
  while (more && drawn < string.cGlyphs) {
    ULONG count = 0;
    GLYPHPOS* positions = nullptr;
    more = STROBJ_bEnum(&string, &count, &positions) != FALSE;
    if (count == 0 || positions == nullptr) break;  // the enumeration gives no more
    if (!draw_batch(positions, std::min(count, string.cGlyphs - drawn))) return false;
  }
  return drawn == string.cGlyphs;
}

// The two glyph colours: the foreground brush's colour, and a background
// that is its opposite (black behind white text, white behind any other).
// The opaque brush's own colour would be overruled by that rule at once, so
// it is not looked up.
void ChooseTextColours(PDEV& pdev, BRUSHOBJ* foreground, ULONG rop4) {
  ULONG colour = kBlackColour;
  const RealizedBrush* realized = nullptr;
  LookupBrush(pdev, foreground, colour, realized, rop4);
  pdev.text_foreground = colour;
  pdev.text_background = colour == kWhiteColour ? kBlackColour : kWhiteColour;
}

BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
             BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  const ULONG rop4 = raster::Rop4FromMix(mix);
  PDEV* pdev = ValidatePdev(pso);
  if (pdev == nullptr) return FALSE;
  pdev->page.page_drawn = true;
  if (pfo != nullptr && (pfo->flFontType & FO_TYPE_DEVICE) != 0) return FALSE;

  if (prclOpaque != nullptr &&
      !DrvBitBlt(pso, nullptr, nullptr, pco, nullptr, prclOpaque, nullptr, nullptr, pboOpaque, pptlOrg,
                 raster::kRop4PatCopy)) {
    return FALSE;
  }
  if (prclExtra != nullptr) {
    for (RECTL* extra = prclExtra; !IsListEnd(*extra); ++extra) {
      if (!DrvBitBlt(pso, nullptr, nullptr, pco, nullptr, extra, nullptr, nullptr, pboFore, pptlOrg, rop4)) {
        return FALSE;
      }
    }
  }

  if (pfo == nullptr || (pfo->flFontType & FO_TYPE_RASTER) == 0 || pstro == nullptr) return FALSE;
  ChooseTextColours(*pdev, pboFore, rop4);
  const auto clips = ClipRectanglesOf(*pdev, pso, pco, *pstro);
  if (!clips) return FALSE;
  TextCall call{*pdev, pso, pfo, *clips, {pdev->text_background, pdev->text_foreground}};
  return DrawGlyphs(call, *pstro) ? TRUE : FALSE;
}

}  // namespace
}  // namespace harlune

extern "C" BOOL WINAPI DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                  RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                  MIX mix) {
  try {
    return harlune::TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
