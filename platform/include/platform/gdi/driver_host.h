// The driver host: loads a printer graphics driver and plays a print job
// into its hooks in the order GDI does.
//
//   Load                  LoadLibraryW, DrvEnableDriver(engine version, DRVFN table)
//   EnablePdev            DrvEnablePDEV (DEVMODE, log address, GDIINFO, DEVINFO, printer
//                         name as device name, printer handle), DrvCompletePDEV
//   EnableSurface         DrvEnableSurface
//   StartDoc              DrvStartDoc(document name, job id)
//   StartPage             DrvStartPage
//   Draw ...              DrvCopyBits / DrvBitBlt when the surface hooks them, else
//                         EngCopyBits / EngBitBlt
//   DrawText ...          DrvTextOut when the surface hooks it, else the engine
//                         draws the glyphs
//   DrawPath ...          DrvStrokePath / DrvFillPath / DrvStrokeAndFillPath when
//                         hooked; a fill the driver declines (or does not hook)
//                         becomes a region painted by DrvPaint, else DrvBitBlt
//                         (PATCOPY), else the engine, with a clip of that region
//   EndPage               DrvSendPage; or, on a banding surface, DrvStartBanding, the
//                         page's drawing again for each band, DrvNextBand, until the
//                         band origin's x is -1
//   ResetDevice           (between pages) DrvEnablePDEV + DrvCompletePDEV of the new
//                         DEVMODE, DrvResetPDEV(old, new), DrvDisableSurface and
//                         DrvDisablePDEV of the old, DrvEnableSurface of the new,
//                         and inside a document DrvStartDoc(NULL, 0)
//   EndDoc                DrvEndDoc(0 or ED_ABORTDOC)
//   DisablePdev           DrvDisableSurface, DrvDisablePDEV
//   (destruction)         DrvDisableDriver, FreeLibrary
//
// Drawing. A bitmap is placed on a rectangle of the page, in device pixels.
// When the rectangle's size differs from the bitmap's (or an edge is given
// backwards, which mirrors the image), the host scales the bitmap first by
// nearest neighbour: each target pixel takes the source pixel under its
// centre. The call then covers only the part of the rectangle on the
// surface (on a banding surface, in the current band, moved by the band
// origin) with a DC_TRIVIAL clip, a source of exactly that size, the
// colour translation from the bitmap's colours to the device palette
// (DEVINFO.hpalDefault) and a brush in the device's colours. Where the
// engine draws instead of the driver, the translation and brush are in the
// surface's own format (black and white for 1 bit, BGR for 24 bits).
//
// Text. A run of text is laid out in one of the raster fonts (kRasterFaces
// in engine_objects.h) from its baseline origin; DrvTextOut gets the
// STROBJ, the FONTOBJ (FO_TYPE_RASTER), a clip of the string's background
// cut to the surface (DC_TRIVIAL when nothing is cut, else DC_RECT), no
// extra or opaque rectangle, a solid foreground brush and mix 0x0D0D.
//
// Paths. A path is in 28.4 page coordinates; DrvStrokePath gets a
// DC_TRIVIAL clip of the surface, no transform (widths are in device
// pixels), the LINEATTRS of the line style and a solid pen. A stroke the
// driver declines fails the call with its error: the engine has no other
// way to ask for it. The fill region is the path's flattened figures
// filled alternate or winding (pixel rules in EngStrokePath's comment).
//
// Results. Every call returns TRUE or FALSE; FALSE carries the last error:
// the hook's own, ERROR_INVALID_FUNCTION for a call out of order (a page
// outside a document, a reset inside a page), ERROR_INVALID_PARAMETER for a
// bad DEVMODE or drawing call, ERROR_PROC_NOT_FOUND for a hook the driver
// lacks. One thread at a time uses a host.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/gdi/engine_objects.h"

namespace platform::gdi {

// The brush of a drawing call.
struct Fill {
  enum class Kind : int { kNone = 0, kSolid = 1, kPattern = 2 };
  Kind kind = Kind::kNone;
  COLORREF color = 0;  // kSolid
  Bitmap pattern;      // kPattern
  bool operator==(const Fill&) const = default;
};

// One bitmap placed on the page.
struct BitmapDraw {
  RECTL destination{};  // page pixels; right and bottom exclusive, backwards edges mirror
  Bitmap source;
  BYTE rop3 = 0xCC;     // SRCCOPY's ROP3
  Fill brush;
  // True when every part is usable: a valid source, a non-empty rectangle
  // of at most 65535 pixels a side, a valid pattern for a pattern brush.
  bool IsValid() const;
  bool operator==(const BitmapDraw& other) const;
};

// One run of text.
struct TextDraw {
  std::u16string face;  // a kRasterFaces name
  LONG size_px = 0;     // the em square in device pixels
  POINTL origin{};      // page pixels: the first character's baseline origin
  std::u16string text;
  COLORREF color = 0;
  // True for a known face name of at most 31 units, a size of 1 to
  // kMaxFontPixels and at most kMaxTextUnits of text.
  bool IsValid() const;
  bool operator==(const TextDraw& other) const;
  static constexpr std::size_t kMaxTextUnits = 32767;
};

// How a path's outline is drawn.
struct LineStyle {
  bool geometric = false;  // false: cosmetic, one pixel
  FLOATL width_px = 1.0f;  // geometric: the width in device pixels
  ULONG join = JOIN_ROUND;
  ULONG end_cap = ENDCAP_ROUND;
  bool operator==(const LineStyle&) const = default;
};

// One path stroked, filled or both.
struct PathDraw {
  enum class Operation : int { kStroke = 0, kFill = 1, kStrokeAndFill = 2 };
  Path path;
  Operation operation = Operation::kStroke;
  LineStyle line;
  COLORREF pen_color = 0;  // the stroke's colour
  Fill brush;              // the fill's brush (solid or pattern)
  bool winding = false;    // fill rule: winding, else alternate
  ULONG mix = R2_COPYPEN;  // the ROP2 of both
  // True for a valid path, a width that is finite and 0 to 65535, a join
  // and end cap of the LINEATTRS values, a ROP2 of R2_BLACK..R2_WHITE and,
  // for a fill, a solid or valid pattern brush.
  bool IsValid() const;
  bool operator==(const PathDraw&) const = default;
};

// The engine version the host passes to DrvEnableDriver.
inline constexpr ULONG kHostEngineVersion = DDI_DRIVER_VERSION_NT5_01;

class DriverHost {
 public:
  // Loads the driver file and enables it. nullptr with the last error:
  // LoadLibraryW's, ERROR_PROC_NOT_FOUND (no DrvEnableDriver, or a table
  // without DrvEnablePDEV, DrvCompletePDEV, DrvDisablePDEV, DrvEnableSurface
  // or DrvDisableSurface), ERROR_BAD_DRIVER_LEVEL (DrvEnableDriver refused,
  // or answered a version below DDI_DRIVER_VERSION_NT4).
  static std::unique_ptr<DriverHost> Load(std::u16string_view driver_file);
  ~DriverHost();
  DriverHost(const DriverHost&) = delete;
  DriverHost& operator=(const DriverHost&) = delete;

  // The device. `devmode` holds a DEVMODEW with its private part (dmSize +
  // dmDriverExtra bytes; empty passes NULL); the driver gets its own copy,
  // padded to the public part's 220 bytes when dmSize is shorter.
  // `log_address` is where the device context's output goes, as GDI names
  // it to the driver: an application's device context names the printer,
  // the spooler's play of a job names the printer's port (journal.h); a
  // PDEV made by ResetDevice gets the same.
  BOOL EnablePdev(std::span<const BYTE> devmode, std::u16string_view printer_name, std::u16string_view log_address,
                  HANDLE printer);
  bool has_pdev() const;
  const GDIINFO& gdi_info() const;
  const DEVINFO& dev_info() const;
  // The DEVMODE as the driver left it (it may repair it in place).
  std::span<const BYTE> devmode() const;
  BOOL EnableSurface();
  // The surface's hook flags and whether it is drawn in bands.
  FLONG surface_hooks() const;
  bool is_banding() const;

  // The job.
  BOOL StartDoc(std::u16string_view document_name, DWORD job_id);
  BOOL StartPage();
  BOOL Draw(const BitmapDraw& draw);
  BOOL DrawText(const TextDraw& text);
  BOOL DrawPath(const PathDraw& path);
  BOOL EndPage();
  BOOL EndDoc(bool abort);
  BOOL ResetDevice(std::span<const BYTE> devmode);
  // From now on EngCheckAbort answers TRUE for the device's surfaces.
  void RequestAbort();

  // Ends an open document with ED_ABORTDOC, then DrvDisableSurface and
  // DrvDisablePDEV. Nothing happens without a PDEV.
  void DisablePdev();

  struct Impl;

 private:
  explicit DriverHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gdi
