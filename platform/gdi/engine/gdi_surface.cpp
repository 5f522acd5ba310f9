// Surfaces: EngCreateBitmap, EngCreateDeviceSurface, association, locks,
// deletion and erasing; and the engine-side image helpers.
#include "gdi_surface.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "errno_map.h"
#include "gdi_device.h"
#include "gdi_object_table.h"
#include "gdi_pixels.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi {
namespace internal {
namespace {

using SurfaceTable = HandleTable<Surface>;

SurfaceTable& Surfaces() {
  static SurfaceTable* table = new SurfaceTable(0x1000);
  return *table;
}

// Each EngLockSurface keeps its surface alive until the matching unlock, so
// a SURFOBJ a driver still holds stays readable even after a delete.
struct Locks {
  std::mutex lock;
  std::multimap<const SURFOBJ*, std::shared_ptr<Surface>> held;
};

Locks& SurfaceLocks() {
  static Locks* locks = new Locks;
  return *locks;
}

// Images larger than this are refused rather than allocated: a page at
// 600 dpi in 32 bits per pixel is far below it.
constexpr std::size_t kMaxSurfaceBytes = std::size_t{1} << 30;
constexpr LONG kMaxSide = 65535;

bool SizeIsUsable(const SIZEL& size) {
  return size.cx > 0 && size.cy > 0 && size.cx <= kMaxSide && size.cy <= kMaxSide;
}

HSURF Insert(std::shared_ptr<Surface> surface) {
  Surface* raw = surface.get();
  auto key = Surfaces().Insert(std::move(surface));
  raw->object.hsurf = reinterpret_cast<HSURF>(key);
  return raw->object.hsurf;
}

}  // namespace

std::shared_ptr<Surface> FindSurface(HSURF surface) { return Surfaces().Find(reinterpret_cast<std::uintptr_t>(surface)); }

}  // namespace internal

// ---- Images ----

std::size_t Bitmap::RowBytes(ULONG format, LONG width) { return internal::AlignedRowBytes(format, width); }

Bitmap Bitmap::Blank(ULONG format, LONG width, LONG height, std::vector<COLORREF> palette) {
  Bitmap image;
  image.format = format;
  image.width = width;
  image.height = height;
  image.palette = std::move(palette);
  image.bits.assign(RowBytes(format, width) * static_cast<std::size_t>(height > 0 ? height : 0), 0);
  return image;
}

bool Bitmap::IsValid() const {
  ULONG bpp = internal::BitsPerPixel(format);
  if (bpp == 0 || width <= 0 || height <= 0 || width > internal::kMaxSide || height > internal::kMaxSide) {
    return false;
  }
  if (bits.size() != row_bytes() * static_cast<std::size_t>(height)) return false;
  std::size_t most_colors = bpp <= 8 ? (std::size_t{1} << bpp) : 0;
  return palette.size() <= most_colors;
}

std::optional<EngineBitmap> EngineBitmap::Create(const Bitmap& image) {
  if (!image.IsValid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  EngineBitmap bitmap;
  bitmap.handle_ = EngCreateBitmap({image.width, image.height}, static_cast<LONG>(image.row_bytes()), image.format,
                                   BMF_TOPDOWN, nullptr);
  if (!bitmap.handle_) return std::nullopt;
  bitmap.surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap.handle_));
  if (!bitmap.surface_) return std::nullopt;
  std::memcpy(bitmap.surface_->pvBits, image.bits.data(), image.bits.size());
  return bitmap;
}

std::optional<EngineBitmap> EngineBitmap::View(const Bitmap& image) {
  if (!image.IsValid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  EngineBitmap bitmap;
  // NB: the engine's SURFOBJ has no read-only bits; the callers hand this
  // surface only as a source.
  bitmap.handle_ = EngCreateBitmap({image.width, image.height}, static_cast<LONG>(image.row_bytes()), image.format,
                                   BMF_TOPDOWN, const_cast<BYTE*>(image.bits.data()));
  if (!bitmap.handle_) return std::nullopt;
  bitmap.surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap.handle_));
  if (!bitmap.surface_) return std::nullopt;
  return bitmap;
}

EngineBitmap::EngineBitmap(EngineBitmap&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), surface_(std::exchange(other.surface_, nullptr)) {}

EngineBitmap& EngineBitmap::operator=(EngineBitmap&& other) noexcept {
  if (this != &other) {
    EngineBitmap gone(std::move(*this));
    handle_ = std::exchange(other.handle_, nullptr);
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

EngineBitmap::~EngineBitmap() {
  if (surface_) EngUnlockSurface(surface_);
  if (handle_) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
}

}  // namespace platform::gdi

using platform::gdi::internal::Surface;

extern "C" {

HBITMAP WINAPI EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  using namespace platform::gdi::internal;
  return platform::internal::GuardExport<HBITMAP>(nullptr, [&]() -> HBITMAP {
    std::size_t packed = PackedRowBytes(iFormat, sizl.cx);
    bool format_known = BitsPerPixel(iFormat) != 0;
    // With the engine's own memory a width of 0 asks for the format's width.
    std::size_t step = (lWidth == 0 && !pvBits) ? AlignedRowBytes(iFormat, sizl.cx) : static_cast<std::size_t>(lWidth);
    if (!format_known || !SizeIsUsable(sizl) || lWidth < 0 || step < packed ||
        step > kMaxSurfaceBytes / static_cast<std::size_t>(sizl.cy)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto surface = std::make_shared<Surface>();
    SURFOBJ& so = surface->object;
    std::size_t bytes = step * static_cast<std::size_t>(sizl.cy);
    BYTE* first_row = static_cast<BYTE*>(pvBits);
    if (!first_row) {
      surface->own_bits.assign(bytes, 0);  // zeroed even with BMF_NOZEROINIT: never hand out stale memory
      first_row = surface->own_bits.data();
    }
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(bytes);
    so.pvBits = first_row;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.iUniq = 1;
    so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
    if (fl & BMF_TOPDOWN) {
      so.pvScan0 = first_row;
      so.lDelta = static_cast<LONG>(step);
    } else {
      // The first row in memory is the bottom one.
      so.pvScan0 = first_row + step * static_cast<std::size_t>(sizl.cy - 1);
      so.lDelta = -static_cast<LONG>(step);
    }
    return reinterpret_cast<HBITMAP>(Insert(std::move(surface)));
  });
}

HSURF WINAPI EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  using namespace platform::gdi::internal;
  if (!SizeIsUsable(sizl) || iFormatCompat < BMF_1BPP || iFormatCompat > BMF_8RLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::internal::GuardExport<HSURF>(nullptr, [&]() -> HSURF {
    auto surface = std::make_shared<Surface>();
    SURFOBJ& so = surface->object;
    so.dhsurf = dhsurf;
    so.sizlBitmap = sizl;
    so.iBitmapFormat = iFormatCompat;
    so.iType = STYPE_DEVICE;
    so.iUniq = 1;
    return Insert(std::move(surface));
  });
}

BOOL WINAPI EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  using namespace platform::gdi::internal;
  auto surface = FindSurface(hsurf);
  auto device = FindDevice(hdev);
  if (!surface || !device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  surface->object.hdev = hdev;
  surface->object.dhpdev = device->pdev.load();
  surface->hooks = flHooks;
  return TRUE;
}

BOOL WINAPI EngMarkBandingSurface(HSURF hsurf) {
  auto surface = platform::gdi::internal::FindSurface(hsurf);
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  surface->banding = true;
  return TRUE;
}

BOOL WINAPI EngDeleteSurface(HSURF hsurf) {
  if (!platform::gdi::internal::Surfaces().Remove(reinterpret_cast<std::uintptr_t>(hsurf))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

SURFOBJ* WINAPI EngLockSurface(HSURF hsurf) {
  using namespace platform::gdi::internal;
  return platform::internal::GuardExport<SURFOBJ*>(nullptr, [&]() -> SURFOBJ* {
    auto surface = FindSurface(hsurf);
    if (!surface) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    SURFOBJ* object = &surface->object;
    Locks& locks = SurfaceLocks();
    std::lock_guard guard(locks.lock);
    locks.held.emplace(object, std::move(surface));
    return object;
  });
}

void WINAPI EngUnlockSurface(SURFOBJ* pso) {
  using namespace platform::gdi::internal;
  std::shared_ptr<Surface> released;  // freed outside the lock
  Locks& locks = SurfaceLocks();
  std::lock_guard guard(locks.lock);
  auto found = locks.held.find(pso);
  if (found == locks.held.end()) return;
  released = std::move(found->second);
  locks.held.erase(found);
}

BOOL WINAPI EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  using namespace platform::gdi::internal;
  auto view = PixelView::Of(pso);
  if (!view || !prcl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL area = Intersect(*prcl, view->bounds());
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) view->Set(x, y, iColor);
  }
  return TRUE;
}

}  // extern "C"
