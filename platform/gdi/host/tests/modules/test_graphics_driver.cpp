// TestGraphicsDriver.so: see test_graphics_driver.h.
#include "test_graphics_driver.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/gdi/winddi.h"
#include "platform/spooler/spooler.h"

namespace {

using namespace test_graphics_driver;

constexpr DWORD kPdevTag = 0x56445054;  // "TPDV"

struct Pdev {
  DWORD tag = kPdevTag;
  TestDriverSettings settings{};
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF hsurf = nullptr;
  HPALETTE palette = nullptr;
  ULONG format = BMF_1BPP;
  LONG surface_height = 0;
  std::size_t stride = 0;
  std::vector<BYTE> surface_bits;  // what the engine draws in: a band or the page
  std::vector<BYTE> page_bits;     // the page a banding surface is copied into
  LONG band_top = 0;
  int pages = 0;
  int realizations = 0;  // brushes this PDEV realized
  DWORD job = 0;
};

std::mutex g_lock;
std::string g_log;
std::size_t g_document_start = std::string::npos;
std::vector<BYTE> g_last_page;
LONG g_last_width = 0, g_last_height = 0, g_last_stride = 0;

void Log(const std::string& line) {
  std::lock_guard guard(g_lock);
  g_log += line;
  g_log += '\n';
}

// CRC-32 (the IEEE polynomial, reflected), bit by bit: this is test code.
DWORD Crc32(const BYTE* data, std::size_t size, DWORD crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Hex(DWORD value) {
  std::ostringstream out;
  out << std::hex << std::setw(8) << std::setfill('0') << value;
  return out.str();
}

std::string Rect(const RECTL* r) {
  if (!r) return "(null)";
  std::ostringstream out;
  out << "(" << r->left << "," << r->top << "," << r->right << "," << r->bottom << ")";
  return out.str();
}

ULONG BitsOf(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// CRC of a surface's pixels, row by row from the top, padding left out.
DWORD SurfaceCrc(const SURFOBJ* so) {
  if (!so || !so->pvScan0) return 0;
  std::size_t row = (static_cast<std::size_t>(so->sizlBitmap.cx) * BitsOf(so->iBitmapFormat) + 7) / 8;
  DWORD crc = 0;
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
    crc = Crc32(static_cast<const BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta, row, crc);
  }
  return crc;
}

DWORD BufferCrc(const std::vector<BYTE>& bits, std::size_t stride, LONG width, LONG height, ULONG format) {
  std::size_t row = (static_cast<std::size_t>(width) * BitsOf(format) + 7) / 8;
  DWORD crc = 0;
  for (LONG y = 0; y < height; ++y) crc = Crc32(bits.data() + stride * static_cast<std::size_t>(y), row, crc);
  return crc;
}

// Finds the PDEV behind a surface and gives a device surface its bits the
// first time, as a driver that draws into its own buffer does.
Pdev* PdevOf(SURFOBJ* so) {
  if (!so || !so->dhpdev) return nullptr;
  auto* pdev = reinterpret_cast<Pdev*>(so->dhpdev);
  if (pdev->tag != kPdevTag) return nullptr;
  if (!so->pvScan0 && !pdev->surface_bits.empty()) {
    so->pvBits = pdev->surface_bits.data();
    so->pvScan0 = pdev->surface_bits.data();
    so->lDelta = static_cast<LONG>(pdev->stride);
    so->iBitmapFormat = pdev->format;
    so->fjBitmap = BMF_TOPDOWN;
    so->cjBits = static_cast<ULONG>(pdev->surface_bits.size());
    ++so->iUniq;
  }
  return pdev;
}

std::string Clip(const CLIPOBJ* pco) {
  if (!pco) return "none";
  switch (pco->iDComplexity) {
    case DC_TRIVIAL: return "trivial";
    case DC_RECT: return "rect" + Rect(&pco->rclBounds);
    default: return "complex";
  }
}

std::string Xlate(XLATEOBJ* pxlo) {
  if (!pxlo) return "none";
  std::ostringstream out;
  out << std::hex << pxlo->flXlate;
  if (ULONG* table = XLATEOBJ_piVector(pxlo)) {
    out << ":";
    for (ULONG i = 0; i < pxlo->cEntries; ++i) out << (i ? "," : "") << table[i];
  }
  return out.str();
}

std::string Source(SURFOBJ* src, POINTL* pt) {
  if (!src) return "none";
  std::ostringstream out;
  out << "fmt" << src->iBitmapFormat << " " << src->sizlBitmap.cx << "x" << src->sizlBitmap.cy << " at ("
      << (pt ? pt->x : -1) << "," << (pt ? pt->y : -1) << ") crc=" << Hex(SurfaceCrc(src));
  return out.str();
}

// Hands the finished page to the log (and to the tests).
void FinishPage(Pdev* pdev, const std::vector<BYTE>& bits, const std::string& hook) {
  ++pdev->pages;
  DWORD crc = BufferCrc(bits, pdev->stride, pdev->settings.page_width, pdev->settings.page_height, pdev->format);
  {
    std::lock_guard guard(g_lock);
    g_last_page = bits;
    g_last_width = pdev->settings.page_width;
    g_last_height = pdev->settings.page_height;
    g_last_stride = static_cast<LONG>(pdev->stride);
  }
  Log(hook + " page " + std::to_string(pdev->pages) + " crc=" + Hex(crc));
}

TestDriverSettings SettingsOf(const DEVMODEW* pdm) {
  TestDriverSettings settings{kMagic, kHookBitBlt | kHookCopyBits, 64, 48, 48};
  if (!pdm || pdm->dmDriverExtra < sizeof(TestDriverSettings)) return settings;
  TestDriverSettings given;
  std::memcpy(&given, reinterpret_cast<const BYTE*>(pdm) + pdm->dmSize, sizeof given);
  if (given.magic == kMagic && given.page_width > 0 && given.page_height > 0 && given.band_height > 0) {
    settings = given;
  }
  return settings;
}

// ---- Hooks ----

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG, HSURF*, ULONG cjCaps, ULONG* pdevcaps,
                     ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver) {
  auto* pdev = new Pdev;
  pdev->settings = SettingsOf(pdm);
  const std::string log_address = platform::Utf16ToUtf8(platform::WideView(pwszLogAddress));
  if ((pdev->settings.flags & kHalfPageOnPort) && log_address.ends_with(", Port")) {
    pdev->settings.page_width = std::max<LONG>(1, pdev->settings.page_width / 2);
    pdev->settings.page_height = std::max<LONG>(1, pdev->settings.page_height / 2);
    pdev->settings.band_height = std::min(pdev->settings.band_height, pdev->settings.page_height);
  }
  pdev->printer = hDriver;
  pdev->hdev = hdev;
  pdev->format = (pdev->settings.flags & kTwentyFourBit) ? BMF_24BPP : BMF_1BPP;
  std::ostringstream line;
  line << "EnablePDEV log=" << log_address
       << " device=" << platform::Utf16ToUtf8(platform::WideView(pwszDeviceName)) << " printer=" << (hDriver ? 1 : 0)
       << " devmode=" << (pdm ? pdm->dmSize + pdm->dmDriverExtra : 0) << " flags=" << pdev->settings.flags
       << " caps=" << cjCaps << "," << cjDevInfo;
  Log(line.str());
  GDIINFO gdi{};
  gdi.ulVersion = 0x4000;
  gdi.ulTechnology = DT_RASPRINTER;
  gdi.ulHorzRes = static_cast<ULONG>(pdev->settings.page_width);
  gdi.ulVertRes = static_cast<ULONG>(pdev->settings.page_height);
  gdi.cBitsPixel = pdev->format == BMF_24BPP ? 24 : 1;
  gdi.cPlanes = 1;
  gdi.ulLogPixelsX = gdi.ulLogPixelsY = 200;
  std::memcpy(pdevcaps, &gdi, std::min<std::size_t>(cjCaps, sizeof gdi));
  DEVINFO dev{};
  dev.iDitherFormat = pdev->format;
  if (pdev->settings.flags & kRgbPalette) {
    dev.hpalDefault = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  } else if (pdev->format == BMF_24BPP) {
    dev.hpalDefault = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  } else {
    ULONG mono[] = {RGB(0, 0, 0), RGB(255, 255, 255)};
    dev.hpalDefault = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
  }
  pdev->palette = dev.hpalDefault;
  std::memcpy(pdi, &dev, std::min<std::size_t>(cjDevInfo, sizeof dev));
  return reinterpret_cast<DHPDEV>(pdev);
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
  Log("CompletePDEV");
}

void DrvDisablePDEV(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  EngDeletePalette(pdev->palette);
  Log("DisablePDEV");
  delete pdev;
}

BOOL DrvResetPDEV(DHPDEV old_pdev, DHPDEV new_pdev) {
  auto* from = reinterpret_cast<Pdev*>(old_pdev);
  auto* to = reinterpret_cast<Pdev*>(new_pdev);
  Log("ResetPDEV pages=" + std::to_string(from->pages));
  if (to->settings.flags & kRefuseReset) return FALSE;
  to->pages = from->pages;
  to->job = from->job;
  return TRUE;
}

HSURF DrvEnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  const TestDriverSettings& s = pdev->settings;
  bool banding = (s.flags & kBanding) != 0;
  pdev->surface_height = banding ? s.band_height : s.page_height;
  pdev->stride = ((static_cast<std::size_t>(s.page_width) * BitsOf(pdev->format) + 31) / 32) * 4;
  pdev->surface_bits.assign(pdev->stride * static_cast<std::size_t>(pdev->surface_height), 0xFF);
  if (banding) pdev->page_bits.assign(pdev->stride * static_cast<std::size_t>(s.page_height), 0xFF);
  pdev->hsurf = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), {s.page_width, pdev->surface_height},
                                       pdev->format);
  if (!pdev->hsurf) return nullptr;
  FLONG hooks = ((s.flags & kHookBitBlt) ? HOOK_BITBLT : 0) | ((s.flags & kHookCopyBits) ? HOOK_COPYBITS : 0) |
                ((s.flags & kHookText) ? HOOK_TEXTOUT : 0) | ((s.flags & kHookPaint) ? HOOK_PAINT : 0) |
                ((s.flags & kHookPaths) ? HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH : 0);
  EngAssociateSurface(pdev->hsurf, pdev->hdev, hooks);
  if (banding) EngMarkBandingSurface(pdev->hsurf);
  Log("EnableSurface " + std::to_string(s.page_width) + "x" + std::to_string(pdev->surface_height) +
      " hooks=" + std::to_string(hooks) + (banding ? " banding" : ""));
  return pdev->hsurf;
}

void DrvDisableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  EngDeleteSurface(pdev->hsurf);
  pdev->hsurf = nullptr;
  Log("DisableSurface");
}

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev) return FALSE;
  if (pwszDocName) {  // a document's start, not its restart after a reset
    std::lock_guard guard(g_lock);
    g_document_start = g_log.size();
  }
  Log("StartDoc doc=" + (pwszDocName ? platform::Utf16ToUtf8(platform::WideView(pwszDocName)) : std::string("(null)")) +
      " job=" + std::to_string(dwJobId));
  if (dwJobId != 0) pdev->job = dwJobId;
  if (pdev->settings.flags & kFailStartDoc) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL DrvStartPage(SURFOBJ* pso) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev) return FALSE;
  std::fill(pdev->surface_bits.begin(), pdev->surface_bits.end(), 0xFF);
  std::fill(pdev->page_bits.begin(), pdev->page_bits.end(), 0xFF);
  Log("StartPage");
  return TRUE;
}

BOOL DrvSendPage(SURFOBJ* pso) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev) return FALSE;
  FinishPage(pdev, pdev->surface_bits, "SendPage");
  if ((pdev->settings.flags & kCancelJob) && pdev->job != 0) {
    BOOL cancelled = SetJobW(pdev->printer, pdev->job, 0, nullptr, JOB_CONTROL_CANCEL);
    Log("SetJobW cancel=" + std::to_string(cancelled));
  }
  return TRUE;
}

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev) return FALSE;
  pdev->band_top = 0;
  *pptl = {0, 0};
  Log("StartBanding (0,0)");
  return TRUE;
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev) return FALSE;
  // The band goes into the page, and the surface is white for the next.
  LONG rows = std::min(pdev->surface_height, pdev->settings.page_height - pdev->band_top);
  std::memcpy(pdev->page_bits.data() + pdev->stride * static_cast<std::size_t>(pdev->band_top),
              pdev->surface_bits.data(), pdev->stride * static_cast<std::size_t>(rows));
  std::fill(pdev->surface_bits.begin(), pdev->surface_bits.end(), 0xFF);
  pdev->band_top += pdev->surface_height;
  if (pdev->band_top >= pdev->settings.page_height) {
    *pptl = {-1, -1};
    FinishPage(pdev, pdev->page_bits, "NextBand");
  } else {
    *pptl = {0, pdev->band_top};
    Log("NextBand (0," + std::to_string(pdev->band_top) + ")");
  }
  return TRUE;
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev) return FALSE;
  Log("EndDoc flags=" + std::to_string(fl) + " abort=" + std::to_string(EngCheckAbort(pso)));
  std::string document;
  {
    std::lock_guard guard(g_lock);
    if (g_document_start != std::string::npos && g_document_start <= g_log.size()) {
      document = g_log.substr(g_document_start);
    }
    g_document_start = std::string::npos;
  }
  // The application side has no job to write to: WritePrinter then fails, which is fine.
  DWORD written = 0;
  if (!document.empty()) WritePrinter(pdev->printer, document.data(), static_cast<DWORD>(document.size()), &written);
  return TRUE;
}

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo,
                     ULONG iHatch) {
  Pdev* pdev = PdevOf(psoTarget);
  if (!pdev) return FALSE;
  auto* realized = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, 16));
  if (!realized) return FALSE;
  realized[0] = static_cast<BYTE>(++pdev->realizations);
  Log("RealizeBrush " + std::to_string(psoPattern->sizlBitmap.cx) + "x" + std::to_string(psoPattern->sizlBitmap.cy) +
      " fmt" + std::to_string(psoPattern->iBitmapFormat) + " hatch=" + std::to_string(iHatch) +
      " xlate=" + Xlate(pxlo));
  return TRUE;
}

std::string Brush(BRUSHOBJ* pbo) {
  if (!pbo) return "none";
  if (pbo->iSolidColor != BRUSHOBJ_NOT_SOLID) return "solid " + Hex(pbo->iSolidColor);
  auto* realized = static_cast<BYTE*>(BRUSHOBJ_pvGetRbrush(pbo));
  return realized ? "pattern " + std::to_string(realized[0]) : "pattern unrealized";
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
  Pdev* pdev = PdevOf(psoDest);
  if (!pdev) return FALSE;
  Log("CopyBits rect=" + Rect(prclDest) + " src=" + Source(psoSrc, pptlSrc) + " clip=" + Clip(pco) +
      " xlate=" + Xlate(pxlo));
  if (pdev->settings.flags & kRgbPalette) return TRUE;
  return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  Pdev* pdev = PdevOf(psoTrg);
  if (!pdev) return FALSE;
  std::ostringstream line;
  line << "BitBlt rect=" << Rect(prclTrg) << " src=" << Source(psoSrc, pptlSrc) << " clip=" << Clip(pco)
       << " xlate=" << Xlate(pxlo) << " rop=" << std::hex << rop4 << std::dec << " brush=" << Brush(pbo)
       << " org=(" << (pptlBrush ? pptlBrush->x : 0) << "," << (pptlBrush ? pptlBrush->y : 0) << ")";
  Log(line.str());
  if (pdev->settings.flags & kRgbPalette) return TRUE;
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

// The glyphs as a driver reads them: positions from STROBJ_bEnum, bits
// from FONTOBJ_cGetGlyphs, each 1 bit drawn black inside the clip bounds.
BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ*, POINTL*, MIX mix) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev || !pstro || !pfo) return FALSE;
  std::ostringstream line;
  line << "TextOut glyphs=" << pstro->cGlyphs << " inc=" << pstro->ulCharInc << " bk=" << Rect(&pstro->rclBkGround)
       << " clip=" << Clip(pco) << " font=" << pfo->flFontType << " extra=" << Rect(prclExtra)
       << " opaque=" << Rect(prclOpaque) << " fore=" << Brush(pboFore) << " mix=" << std::hex << mix << std::dec
       << " at";
  RECTL limit = (pco && pco->iDComplexity != DC_TRIVIAL) ? pco->rclBounds
                                                          : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  STROBJ_vEnumStart(pstro);
  BOOL more = TRUE;
  while (more) {
    ULONG count = 0;
    GLYPHPOS* positions = nullptr;
    more = STROBJ_bEnum(pstro, &count, &positions);
    for (ULONG i = 0; i < count; ++i) {
      line << " " << positions[i].ptl.x << "," << positions[i].ptl.y;
      HGLYPH glyph = positions[i].hg;
      GLYPHDATA* data = nullptr;
      if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<PVOID*>(&data)) != 1) return FALSE;
      const GLYPHBITS* bits = data->gdf.pgb;
      std::size_t row_bytes = (static_cast<std::size_t>(bits->sizlBitmap.cx) + 7) / 8;
      for (LONG y = 0; y < bits->sizlBitmap.cy; ++y) {
        for (LONG x = 0; x < bits->sizlBitmap.cx; ++x) {
          const BYTE* rows = reinterpret_cast<const BYTE*>(bits) + offsetof(GLYPHBITS, aj);
          if (!(rows[row_bytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8)))) {
            continue;
          }
          LONG px = positions[i].ptl.x + bits->ptlOrigin.x + x, py = positions[i].ptl.y + bits->ptlOrigin.y + y;
          if (px < limit.left || px >= limit.right || py < limit.top || py >= limit.bottom) continue;
          if (pdev->format != BMF_1BPP) continue;
          BYTE* byte = static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(py) * pso->lDelta + px / 8;
          *byte = static_cast<BYTE>(*byte & ~(0x80 >> (px % 8)));
        }
      }
    }
  }
  Log(line.str());
  return TRUE;
}

std::string LineAttrs(const LINEATTRS* la) {
  if (!la) return "none";
  std::ostringstream out;
  out << "fl=" << la->fl << " join=" << la->iJoin << " cap=" << la->iEndCap;
  if (la->fl & LA_GEOMETRIC) {
    out << " width=" << la->elWidth.e;
  } else {
    out << " width=" << la->elWidth.l;
  }
  return out.str();
}

std::string PathPoints(PATHOBJ* ppo) {
  std::ostringstream out;
  out << "curves=" << ppo->cCurves;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA data;
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(ppo, &data);
    out << " [" << data.flags << ":";
    for (ULONG i = 0; i < data.count; ++i) out << " " << data.pptfx[i].x << "," << data.pptfx[i].y;
    out << "]";
  }
  return out.str();
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev) return FALSE;
  Log("StrokePath " + PathPoints(ppo) + " clip=" + Clip(pco) + " " + LineAttrs(plineattrs) + " brush=" + Brush(pbo) +
      " mix=" + std::to_string(mix));
  return EngStrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ*, BRUSHOBJ* pbo, POINTL*, MIX mix, FLONG flOptions) {
  if (!PdevOf(pso)) return FALSE;
  Log("FillPath " + PathPoints(ppo) + " brush=" + Brush(pbo) + " mix=" + std::to_string(mix) +
      " options=" + std::to_string(flOptions) + " declined");
  return FALSE;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ* pboStroke, LINEATTRS* plineattrs,
                          BRUSHOBJ* pboFill, POINTL*, MIX mixFill, FLONG flOptions) {
  if (!PdevOf(pso)) return FALSE;
  Log("StrokeAndFillPath " + PathPoints(ppo) + " " + LineAttrs(plineattrs) + " stroke=" + Brush(pboStroke) +
      " fill=" + Brush(pboFill) + " mix=" + std::to_string(mixFill) + " options=" + std::to_string(flOptions) +
      " declined");
  return FALSE;
}

// Paints the clip's region: its rectangles are logged as enumerated.
BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  Pdev* pdev = PdevOf(pso);
  if (!pdev || !pco) return FALSE;
  std::ostringstream line;
  line << "Paint clip=" << Clip(pco) << " bounds=" << Rect(&pco->rclBounds) << " brush=" << Brush(pbo)
       << " mix=" << std::hex << mix << std::dec;
  ULONG count = CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  line << " rects=" << count;
  Log(line.str());
  RECTL bounds = pco->rclBounds;
  ROP4 rop = (mix & 0xFF) == R2_COPYPEN ? 0xF0F0 : 0xAAAA;
  return EngBitBlt(pso, nullptr, nullptr, pco, nullptr, &bounds, nullptr, nullptr, pbo, pptlBrushOrg, rop);
}

// The DRVFN table in index order; DrvDisableDriver is found by name.
const DRVFN kHooks[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(DrvEnablePDEV)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(DrvDisableSurface)},
    {INDEX_DrvResetPDEV, reinterpret_cast<PFN>(DrvResetPDEV)},
    {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(DrvRealizeBrush)},
    {INDEX_DrvStrokePath, reinterpret_cast<PFN>(DrvStrokePath)},
    {INDEX_DrvFillPath, reinterpret_cast<PFN>(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(DrvStrokeAndFillPath)},
    {INDEX_DrvPaint, reinterpret_cast<PFN>(DrvPaint)},
    {INDEX_DrvBitBlt, reinterpret_cast<PFN>(DrvBitBlt)},
    {INDEX_DrvCopyBits, reinterpret_cast<PFN>(DrvCopyBits)},
    {INDEX_DrvTextOut, reinterpret_cast<PFN>(DrvTextOut)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(DrvSendPage)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(DrvStartPage)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(DrvEndDoc)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(DrvStartDoc)},
    {INDEX_DrvStartBanding, reinterpret_cast<PFN>(DrvStartBanding)},
    {INDEX_DrvNextBand, reinterpret_cast<PFN>(DrvNextBand)},
};

}  // namespace

extern "C" {

BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < DDI_DRIVER_VERSION_NT4 || cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = static_cast<ULONG>(std::size(kHooks));
  pded->pdrvfn = const_cast<DRVFN*>(kHooks);
  std::ostringstream line;
  line << "EnableDriver engine=" << std::hex << iEngineVersion;
  Log(line.str());
  return TRUE;
}

void WINAPI DrvDisableDriver() { Log("DisableDriver"); }

const char* TestGraphicsDriverLog() {
  // A plain static, not thread_local: a module with thread-local storage
  // that is unloaded leaves a stale entry that LeakSanitizer's exit scan of
  // dynamic TLS trips over. The tests read the log from one thread.
  std::lock_guard guard(g_lock);
  static std::string copy;
  copy = g_log;
  return copy.c_str();
}

void TestGraphicsDriverClearLog() {
  std::lock_guard guard(g_lock);
  g_log.clear();
  g_document_start = std::string::npos;
}

const BYTE* TestGraphicsDriverLastPage(LONG* width, LONG* height, LONG* stride) {
  std::lock_guard guard(g_lock);
  *width = g_last_width;
  *height = g_last_height;
  *stride = g_last_stride;
  return g_last_page.empty() ? nullptr : g_last_page.data();
}

}  // extern "C"
