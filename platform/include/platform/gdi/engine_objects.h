// Engine objects made on the engine's side, for the driver host and for
// tests: images, palettes, colour translations (XLATEOBJ), clip regions
// (CLIPOBJ), brushes (BRUSHOBJ), paths (PATHOBJ), raster fonts (FONTOBJ)
// and laid-out strings (STROBJ).
//
// Each object owns its public DDI record at a fixed address for its whole
// life and registers it, so that the engine's services (engine.h) know a
// record the engine made from anything else a driver hands them. Objects are
// movable (the record does not move with them) and not copyable.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gdi/ddi_hooks.h"

namespace platform::gdi {

// ---- Images ----

// An image in memory: rows top first, each AlignedRowBytes(format, width)
// bytes (packed pixels, padded to 4 bytes). Indexed formats (1, 4 and 8 bits)
// carry their palette (0x00BBGGRR entries, at most 2, 16 or 256); direct
// formats none. 24-bit pixels are the bytes blue, green, red.
struct Bitmap {
  ULONG format = BMF_24BPP;
  LONG width = 0;
  LONG height = 0;
  std::vector<COLORREF> palette;
  std::vector<BYTE> bits;

  // Bytes of one row of `width` pixels of `format`, padded to 4 bytes.
  static std::size_t RowBytes(ULONG format, LONG width);
  std::size_t row_bytes() const { return RowBytes(format, width); }
  // A zeroed image of that size; width and height must be positive.
  static Bitmap Blank(ULONG format, LONG width, LONG height, std::vector<COLORREF> palette = {});
  // True when the format is uncompressed, the size positive (at most 65535
  // each way), the bits exactly height rows and the palette fits the format.
  bool IsValid() const;
  bool operator==(const Bitmap&) const = default;
};

// An engine bitmap surface (EngCreateBitmap, top-down) holding a copy of an
// image or viewing it, locked for its whole life; deleted with the object.
class EngineBitmap {
 public:
  // nullopt with ERROR_INVALID_PARAMETER for an image that is not valid.
  static std::optional<EngineBitmap> Create(const Bitmap& image);
  // A surface over the image's own bits, which are not copied: for a source
  // the driver only reads, and the image must outlive the surface.
  static std::optional<EngineBitmap> View(const Bitmap& image);
  EngineBitmap(EngineBitmap&& other) noexcept;
  EngineBitmap& operator=(EngineBitmap&& other) noexcept;
  ~EngineBitmap();

  HBITMAP handle() const { return handle_; }
  SURFOBJ* surface() const { return surface_; }

 private:
  EngineBitmap() = default;
  HBITMAP handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// ---- Palettes ----

// The colours of a surface's pixel values. PAL_INDEXED: `colors` by index.
// PAL_RGB: values are 0x00BBGGRR; PAL_BGR: 0x00RRGGBB; PAL_BITFIELDS: the
// three masks pick the components out of the value.
struct Palette {
  ULONG mode = PAL_BGR;
  std::vector<COLORREF> colors;
  ULONG red_mask = 0;
  ULONG green_mask = 0;
  ULONG blue_mask = 0;

  static Palette Indexed(std::vector<COLORREF> colors);
  static Palette Monochrome();  // index 0 black, index 1 white
  static Palette Rgb();
  static Palette Bgr();
  static Palette Bitfields(ULONG red, ULONG green, ULONG blue);
  // The palette the engine gives a surface of `format` that has none of its
  // own: black and white for 1 bit, grey ramps for 4 and 8 bits, 5-5-5
  // fields for 16 bits, PAL_BGR for 24 and 32 bits.
  static Palette ForFormat(ULONG format);

  // The colour (0x00BBGGRR) of a pixel value; an index past the end is black.
  COLORREF ToColor(ULONG value) const;
  // The pixel value for a colour; an indexed palette gives the nearest entry
  // (least squared distance in red, green and blue, the first of equals).
  ULONG FromColor(COLORREF color) const;
  bool operator==(const Palette&) const = default;
};

// The palette behind an engine palette handle, or nullopt.
std::optional<Palette> PaletteOfHandle(HPALETTE palette);

// ---- Colour translation ----

// An XLATEOBJ from one palette to another. An indexed source gets the table
// (XO_TABLE) of each index's value in the destination; identical palettes
// are XO_TRIVIAL (that flag alone); otherwise a two-colour indexed destination
// adds XO_TO_MONO.
class ColorTranslation {
 public:
  ColorTranslation(const Palette& source, const Palette& destination);
  ColorTranslation(ColorTranslation&&) noexcept;
  ColorTranslation& operator=(ColorTranslation&&) noexcept;
  ~ColorTranslation();

  XLATEOBJ* get() const;
  // The destination value of a source value (XLATEOBJ_iXlate's answer).
  ULONG Translate(ULONG value) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// ---- Clip regions ----

// A CLIPOBJ. The region is the union of the rectangles given, kept as bands:
// rectangles of equal top and bottom side by side, bands top to bottom,
// nothing overlapping, touching bands of the same spans merged. One
// rectangle is DC_RECT (FC_RECT); more are DC_COMPLEX (FC_RECT4 up to four,
// else FC_COMPLEX); an empty region is DC_RECT with empty bounds.
class ClipRegion {
 public:
  explicit ClipRegion(std::span<const RECTL> rectangles);
  // A DC_TRIVIAL clip: nothing is cut; `bounds` is what rclBounds says.
  static ClipRegion Trivial(const RECTL& bounds);
  ClipRegion(ClipRegion&&) noexcept;
  ClipRegion& operator=(ClipRegion&&) noexcept;
  ~ClipRegion();

  CLIPOBJ* get() const;
  // The region's rectangles in CD_RIGHTDOWN order (empty for a trivial clip).
  const std::vector<RECTL>& rectangles() const;

  struct Impl;

 private:
  explicit ClipRegion(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---- Brushes ----

// A BRUSHOBJ for one target. A solid brush's iSolidColor is the target's
// pixel value for its colour. A pattern brush (iSolidColor 0xFFFFFFFF) keeps
// its pattern as an engine bitmap and its colours in the target's palette;
// bound to a driver, BRUSHOBJ_pvGetRbrush has the driver realize it.
class Brush {
 public:
  static Brush Solid(COLORREF color, const Palette& target);
  // nullopt with ERROR_INVALID_PARAMETER for a pattern that is not valid.
  // `hatch` is the DrvRealizeBrush hatch argument: HS_DDI_MAX or more for a
  // pattern, a HS_* style for a hatch pattern.
  static std::optional<Brush> Pattern(const Bitmap& pattern, const Palette& target, ULONG hatch = HS_DDI_MAX);
  Brush(Brush&&) noexcept;
  Brush& operator=(Brush&&) noexcept;
  ~Brush();

  BRUSHOBJ* get() const;
  // Lets BRUSHOBJ_pvGetRbrush call `realize` with `target` (the surface the
  // brush draws on) and `device_palette` (the driver's colours, for the
  // pattern's colour translation).
  void BindDriver(PFN_DrvRealizeBrush realize, SURFOBJ* target, const Palette& device_palette);

  struct Impl;

 private:
  explicit Brush(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---- Paths ----

// One figure of a path: a start point, then runs of lines (each point the
// end of a line) or of cubic beziers (points in control, control, end
// triples). Closed: a line joins its last point back to its start.
struct PathFigure {
  struct Run {
    bool beziers = false;
    std::vector<POINTFIX> points;
    bool operator==(const Run&) const = default;
  };
  POINTFIX start{};
  std::vector<Run> runs;
  bool closed = false;
  bool operator==(const PathFigure&) const = default;
};

// A path as a value, built with the pen calls GDI's path brackets make.
// Coordinates are 28.4 device pixels.
class Path {
 public:
  // Starts a new figure at `point`.
  void MoveTo(POINTFIX point);
  // A line (or bezier) from the pen; without a figure, one starts at the
  // pen (0, 0 before any MoveTo).
  void LineTo(POINTFIX point);
  void BezierTo(POINTFIX control1, POINTFIX control2, POINTFIX end);
  // Closes the current figure; the next segment starts a new one at its start.
  void CloseFigure();

  const std::vector<PathFigure>& figures() const { return figures_; }
  std::vector<PathFigure>& figures() { return figures_; }
  // Lines and beziers, as PATHOBJ.cCurves counts them.
  ULONG CurveCount() const;
  std::size_t PointCount() const;
  // True when every bezier run has whole triples and there are at most
  // kMaxPoints points.
  bool IsValid() const;
  // Each figure as a polygon in 28.4: beziers flattened to lines no more
  // than a quarter pixel off the curve, a closed figure's closing line implied.
  std::vector<std::vector<POINTFIX>> Flatten() const;
  // Paths are equal when their figures are; where the pen stands is not
  // part of what they draw.
  bool operator==(const Path& other) const { return figures_ == other.figures_; }

  static constexpr std::size_t kMaxPoints = std::size_t{1} << 20;

 private:
  std::vector<PathFigure> figures_;
  POINTFIX pen_{};
  bool figure_open_ = false;
};

// A PATHOBJ over a copy of a path, enumerated with PATHOBJ_bEnum.
class PathObject {
 public:
  explicit PathObject(const Path& path);
  PathObject(PathObject&&) noexcept;
  PathObject& operator=(PathObject&&) noexcept;
  ~PathObject();

  PATHOBJ* get() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The path behind an engine PATHOBJ, or null.
const Path* PathOfObject(const PATHOBJ* object);

// ---- Raster fonts and strings ----

// The faces the host rasterizes with FreeType and hands to a driver as
// raster fonts (FO_TYPE_RASTER): DejaVu from Debian's fonts-dejavu-core,
// at its Debian path. The names are matched without regard to case.
struct RasterFace {
  std::u16string_view name;
  const char* file;
  bool fixed_pitch;
};
inline constexpr RasterFace kRasterFaces[] = {
    {u"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", true},
    {u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    {u"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", false},
};
// Sizes are the em square in device pixels.
inline constexpr LONG kMaxFontPixels = 2048;

// A FONTOBJ of one face at one size, with its glyph bitmaps made on demand
// (FONTOBJ_cGetGlyphs) and kept for the font's life.
class RasterFont {
 public:
  // nullopt with ERROR_INVALID_PARAMETER for a face not in kRasterFaces or
  // a size outside 1..kMaxFontPixels, ERROR_FILE_NOT_FOUND when the face's
  // file is missing (install fonts-dejavu-core), ERROR_INVALID_DATA when
  // FreeType cannot read it.
  static std::optional<RasterFont> Open(std::u16string_view face, LONG size_px);
  RasterFont(RasterFont&&) noexcept;
  RasterFont& operator=(RasterFont&&) noexcept;
  ~RasterFont();

  FONTOBJ* get() const;
  const RasterFace& face() const;
  LONG size_px() const;
  // Rows above and below the baseline of the face at this size.
  LONG ascent_px() const;
  LONG descent_px() const;

  struct Impl;

 private:
  explicit RasterFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A STROBJ: a text laid out in a raster font from a baseline origin, one
// glyph per character (a surrogate pair is one character; a character
// the face lacks gets its missing-glyph), each at the pen, the pen moved
// by the glyph's advance in whole pixels. A fixed-pitch face's string has
// ulCharInc (that advance) and SO_HORIZONTAL; rclBkGround spans the pen's
// way and the face's ascent and descent.
class GlyphString {
 public:
  // nullopt with the last error for a glyph the font cannot render.
  static std::optional<GlyphString> Layout(const RasterFont& font, std::u16string_view text, POINTL origin);
  GlyphString(GlyphString&&) noexcept;
  GlyphString& operator=(GlyphString&&) noexcept;
  ~GlyphString();

  STROBJ* get() const;
  std::span<const GLYPHPOS> positions() const;

  struct Impl;

 private:
  explicit GlyphString(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gdi
