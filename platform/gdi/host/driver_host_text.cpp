// The driver host's text: a run laid out in a raster font and handed to
// DrvTextOut, or drawn by the engine when the surface does not hook it.
#include <algorithm>

#include "driver_host_state.h"
#include "gdi_pixels.h"
#include "gdi_surface.h"
#include "gdi_text.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi {
namespace {

// Transparent text: the pen over the destination, both halves.
constexpr MIX kTextMix = (R2_COPYPEN << 8) | R2_COPYPEN;

bool IsKnownFace(std::u16string_view face) {
  auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return std::any_of(std::begin(kRasterFaces), std::end(kRasterFaces), [&](const RasterFace& known) {
    return known.name.size() == face.size() &&
           std::equal(face.begin(), face.end(), known.name.begin(), [&](char16_t a, char16_t b) {
             return fold(a) == fold(b);
           });
  });
}

}  // namespace

bool TextDraw::IsValid() const {
  return face.size() < LF_FACESIZE && IsKnownFace(face) && size_px >= 1 && size_px <= kMaxFontPixels &&
         text.size() <= kMaxTextUnits;
}

bool TextDraw::operator==(const TextDraw& other) const {
  return face == other.face && size_px == other.size_px && origin.x == other.origin.x &&
         origin.y == other.origin.y && text == other.text && color == other.color;
}

BOOL DriverHost::Impl::PlayText(const TextDraw& text, POINTL band_origin) {
  HostPdev& device = *pdev;
  if (!device.surface) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  auto font = RasterFont::Open(text.face, text.size_px);
  if (!font) return FALSE;
  POINTL origin{text.origin.x - band_origin.x, text.origin.y - band_origin.y};
  auto string = GlyphString::Layout(*font, text.text, origin);
  if (!string) return FALSE;
  if (string->positions().empty()) return TRUE;
  RECTL bounds{0, 0, device.surface->sizlBitmap.cx, device.surface->sizlBitmap.cy};
  const RECTL& background = string->get()->rclBkGround;
  RECTL visible = internal::Intersect(background, bounds);
  if (internal::IsEmpty(visible)) return TRUE;
  bool cut = visible.left != background.left || visible.top != background.top ||
             visible.right != background.right || visible.bottom != background.bottom;
  ClipRegion clip = cut ? ClipRegion(std::span<const RECTL>(&visible, 1)) : ClipRegion::Trivial(background);

  auto surface = internal::FindSurface(device.hsurf);
  FLONG hooks = surface ? surface->hooks : 0;
  auto text_out = (hooks & HOOK_TEXTOUT) ? Find<PFN_DrvTextOut>(INDEX_DrvTextOut) : nullptr;
  SetLastError(ERROR_SUCCESS);
  BOOL drawn;
  if (text_out) {
    Brush foreground = Brush::Solid(text.color, device.palette);
    POINTL brush_origin{-band_origin.x, -band_origin.y};
    drawn = text_out(device.surface, string->get(), font->get(), clip.get(), nullptr, nullptr, foreground.get(),
                     nullptr, &brush_origin, kTextMix);
  } else {
    Palette palette = EnginePalette(device.surface->iBitmapFormat, device.palette);
    drawn = internal::DrawGlyphs(device.surface, string->get(), font->get(), clip.get(), palette.FromColor(text.color));
  }
  if (!drawn && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
  return drawn;
}

}  // namespace platform::gdi
