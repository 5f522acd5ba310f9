// The decisions of the bit-block transfer, copy, paint and dither hooks that
// need none of the engine's objects: which path a blit takes, the colours of
// a 1-bit source, what the scaler is handed, the copy's ROP4 and the paint's
// rectangle.
#pragma once

#include <optional>
#include <span>

#include "platform/base/types.h"
#include "raster/blit_clip.h"
#include "raster/raster_types.h"
#include "raster/rop_codes.h"

namespace harlune::raster {

// Bitmap formats, as the engine numbers them (iBitmapFormat).
inline constexpr ULONG kFormat1Bpp = 1;   // BMF_1BPP
inline constexpr ULONG kFormat4Bpp = 2;   // BMF_4BPP
inline constexpr ULONG kFormat8Bpp = 3;   // BMF_8BPP
inline constexpr ULONG kFormat16Bpp = 4;  // BMF_16BPP
inline constexpr ULONG kFormat24Bpp = 5;  // BMF_24BPP
inline constexpr ULONG kFormat32Bpp = 6;  // BMF_32BPP
inline constexpr ULONG kFormat4Rle = 7;   // BMF_4RLE
inline constexpr ULONG kFormat8Rle = 8;   // BMF_8RLE

// BitsPerPixelOfFormat: 1, 4, 8, 16, 24 or 32; nothing for any other format.
std::optional<int> BitsPerPixelOfFormat(ULONG format);

// BlitRoute is where DrvBitBlt sends a call.
enum class BlitRoute {
  kEngine,   // the halves of the ROP4 differ (a mask operation): EngBitBlt, unchanged
  kStretch,  // a source of more than 1 bit per pixel: TextStretchBlt
  kOneBit,   // a 1-bit source or none: GrayBitBltThroughClip
};

// ChooseBlitRoute decides by the ROP4 first, then by the source's bits per
// pixel (0 for a blit without a source).
BlitRoute ChooseBlitRoute(ULONG rop4, int source_bits_per_pixel);

// SourceColours are the colours of a 1-bit source's 0 and 1 bits: the first
// two entries of the colour translation when it has them, else black and
// white.
struct SourceColours {
  ULONG colour0 = kBlack;
  ULONG colour1 = kWhite;
};
SourceColours SourceColoursOf(std::span<const ULONG> translation);

// What DrvBitBlt hands TextStretchBlt: the ROP3 in bits 16 to 23 and flags
// bit 31 (go on without a colour translation or palette).
constexpr ULONG StretchRopOf(ULONG rop4) { return static_cast<ULONG>(ForegroundRop3(rop4)) << 16; }
inline constexpr ULONG kStretchFlagsForBlit = 0x80000000u;

// StretchSourceRect is the source rectangle of a blit handed to the scaler:
// at the source point with the target's size, or, with the 24-bit surface
// setting and a ROP4 other than 0xCCCC, with the whole source surface's size.
RasterRect StretchSourceRect(const RasterRect& target, RasterPoint source_point, LONG source_width, LONG source_height,
                             bool surface24, ULONG rop4);

// CopyBitsRop4 is DrvCopyBits' ROP4: source copy, or with the 24-bit
// surface setting the configured [RegEntry] GraphicEnhanceModeRop.
constexpr ULONG CopyBitsRop4(bool surface24, ULONG graphic_enhance_rop) {
  return surface24 ? graphic_enhance_rop : kRop4SrcCopy;
}

// UsesTransparentCopy holds when DrvCopyBits copies transparent for white:
// the 24-bit surface setting, [RegEntry] GraphicEnhanceModeTransparent set,
// and a 24-bit source. (GraphicEnhanceModeRop, the fallback of a transparent
// copy, is only the copy's ROP4 under that setting too.)
constexpr bool UsesTransparentCopy(bool surface24, ULONG transparent_setting, int source_bits_per_pixel) {
  return surface24 && transparent_setting != 0 && source_bits_per_pixel == 24;
}

// PaintClipKind: DrvPaint treats a clip that is not trivial but fills a
// rectangle (FC_RECT) as a rectangle clip.
constexpr ClipKind PaintClipKind(ClipKind kind, bool fills_rectangle) {
  return kind != ClipKind::kTrivial && fills_rectangle ? ClipKind::kRect : kind;
}

// PaintRect is DrvPaint's target: the clip's bounds when the clip is not
// trivial, else the whole surface.
RasterRect PaintRect(ClipKind kind, const RasterRect& clip_bounds, LONG surface_width, LONG surface_height);

// DrvDitherColor answers DCR_HALFTONE for every colour: the engine halftones
// solid colours itself only where the driver's brush realization does not.
inline constexpr ULONG kDcrHalftone = 2;

}  // namespace harlune::raster
