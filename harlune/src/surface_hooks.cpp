// DrvEnableSurface and DrvDisableSurface: the device surface GDI draws on,
// whose bits are the driver's own sheet bitmap.
#include <cstring>

#include "driver_hooks.h"
#include "driver_lock.h"
#include "pdev_registry.h"
#include "platform/base/memory.h"
#include "platform/gdi/engine.h"
#include "surface_hooks.h"

namespace harlune {

namespace {

BYTE* AllocateZeroed(SIZE_T bytes) { return static_cast<BYTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes)); }

void FreeBuffer(BYTE*& buffer) {
  if (buffer != nullptr) LocalFree(buffer);
  buffer = nullptr;
}

HSURF EnableSurface(PDEV& pdev) {
  const PageGeometry& g = pdev.page.geometry;
  pdev.sheet_size = {g.bitmap_width_px, g.bitmap_height_px};
  pdev.row_bytes = g.row_bytes;
  const SIZE_T bitmap_bytes = static_cast<SIZE_T>(g.bitmap_bytes);
  if (bitmap_bytes == 0) return nullptr;
  // A buffer DrvResetPDEV handed over stays while the job says to keep it.
  const bool keep = pdev.page_bitmap != nullptr && JobState().keep_page_buffer;
  if (!keep) {
    if (pdev.page_bitmap != nullptr && !pdev.page_buffer_handed_over) FreeBuffer(pdev.page_bitmap);
    pdev.page_bitmap = AllocateZeroed(2 * bitmap_bytes);
    pdev.page_buffer_handed_over = false;
    if (pdev.page_bitmap == nullptr) return nullptr;
  }
  FreeBuffer(pdev.stroke_mask);
  pdev.stroke_mask = AllocateZeroed(bitmap_bytes);
  if (pdev.stroke_mask == nullptr) {
    if (!keep) FreeBuffer(pdev.page_bitmap);
    return nullptr;
  }
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&pdev), pdev.sheet_size,
                                         pdev.surface24 ? BMF_24BPP : BMF_1BPP);
  if (surface == nullptr) {
    if (!keep) FreeBuffer(pdev.page_bitmap);
    FreeBuffer(pdev.stroke_mask);
    return nullptr;
  }
  if (UsesBanding(pdev)) EngMarkBandingSurface(surface);
  if (!EngAssociateSurface(surface, pdev.engine_device, kSurfaceHooks)) {
    EngDeleteSurface(surface);
    if (!keep) FreeBuffer(pdev.page_bitmap);
    FreeBuffer(pdev.stroke_mask);
    return nullptr;
  }
  pdev.surface = surface;
  return surface;
}

void DisableSurface(PDEV& pdev) {
  if (pdev.surface != nullptr) EngDeleteSurface(pdev.surface);
  pdev.surface = nullptr;
  if (pdev.page_buffer_handed_over) {
    pdev.page_bitmap = nullptr;
    pdev.page_buffer_handed_over = false;
  } else {
    FreeBuffer(pdev.page_bitmap);
  }
  FreeBuffer(pdev.stroke_mask);
}

}  // namespace

bool UsesBanding(const PDEV& pdev) {
  return !pdev.page.composition.computes_zoom && pdev.settings.Blocks.PaintCaller == 0;
}

}  // namespace harlune

extern "C" HSURF WINAPI DrvEnableSurface(DHPDEV dhpdev) {
  try {
    harlune::ScopedDriverLock lock;
    harlune::PDEV* pdev = harlune::PdevOfHandle(dhpdev);
    return pdev != nullptr ? harlune::EnableSurface(*pdev) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

extern "C" void WINAPI DrvDisableSurface(DHPDEV dhpdev) {
  harlune::ScopedDriverLock lock;
  if (harlune::PDEV* pdev = harlune::PdevOfHandle(dhpdev)) harlune::DisableSurface(*pdev);
}
