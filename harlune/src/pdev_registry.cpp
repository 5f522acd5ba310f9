// The live PDEVs and the check every hook makes.
#include "pdev_registry.h"

#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/gdi/engine.h"

namespace harlune {

namespace {

// The set is touched by DrvEnablePDEV/DrvDisablePDEV and read by every hook,
// from the threads of several device contexts.
struct LivePdevs {
  std::mutex lock;
  std::unordered_set<const void*> pdevs;
};

LivePdevs& Live() {
  static LivePdevs live;
  return live;
}

bool HasOwnTags(const PDEV& pdev) {
  return pdev.tag_slot == kTagSlot && pdev.tag_sdev == kTagSdev && pdev.size == sizeof(PDEV);
}

}  // namespace

PDEV* NewPdev() {
  PDEV* pdev = new (std::nothrow) PDEV{};
  if (pdev == nullptr) return nullptr;
  pdev->size = sizeof(PDEV);
  try {
    std::lock_guard guard(Live().lock);
    Live().pdevs.insert(pdev);
  } catch (...) {
    delete pdev;
    return nullptr;
  }
  return pdev;
}

void FreePdev(PDEV* pdev) {
  if (pdev == nullptr) return;
  {
    std::lock_guard guard(Live().lock);
    Live().pdevs.erase(pdev);
  }
  delete pdev;
}

bool IsLivePdev(const void* pdev) {
  if (pdev == nullptr) return false;
  std::lock_guard guard(Live().lock);
  return Live().pdevs.contains(pdev);
}

PDEV* PdevOfHandle(DHPDEV dhpdev) {
  if (!IsLivePdev(dhpdev)) return nullptr;
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  return HasOwnTags(*pdev) ? pdev : nullptr;
}

PDEV* PdevOfSurface(SURFOBJ* surface) {
  if (surface == nullptr || !IsLivePdev(surface->dhpdev)) return nullptr;
  PDEV* pdev = reinterpret_cast<PDEV*>(surface->dhpdev);
  return HasOwnTags(*pdev) ? pdev : nullptr;
}

PDEV* ValidatePdev(SURFOBJ* surface) {
  PDEV* pdev = PdevOfSurface(surface);
  if (pdev == nullptr) return nullptr;
  pdev->last_surface = surface;
  if (EngCheckAbort(surface)) {
    pdev->flags |= kPdevAbortFlag;
    return nullptr;
  }
  if (surface->pvBits == nullptr && surface->pvScan0 == nullptr && surface->lDelta == 0 &&
      pdev->page_bitmap != nullptr) {
    surface->pvBits = pdev->page_bitmap;
    surface->pvScan0 = pdev->page_bitmap;
    surface->iUniq += 1;
    surface->iBitmapFormat = BMF_1BPP;
    surface->lDelta = pdev->row_bytes;
    surface->fjBitmap = BMF_TOPDOWN;
    if (pdev->surface24) {
      surface->cjBits = static_cast<ULONG>(pdev->page.geometry.bitmap_bytes);
    } else {
      surface->iType = STYPE_BITMAP;
    }
  }
  return pdev;
}

}  // namespace harlune
