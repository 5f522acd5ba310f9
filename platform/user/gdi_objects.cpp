// Pens, brushes, the stock objects, memory DCs and their bitmaps, and
// SelectObject.
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <variant>

#include "device_context.h"
#include "platform/base/last_error.h"

namespace platform::user::internal {
namespace {

// The font the display draws dialog text in when a window names none.
constexpr char16_t kGuiFace[] = u"DejaVu Sans";
// The size paired with kGuiFace in the one stock font object.
constexpr LONG kGuiFontPixels = 11;
// Both bitmap constructors refuse a width or height above this.
constexpr int kLargestBitmap = 16384;

using DrawingObject = std::variant<std::shared_ptr<const PenObject>, std::shared_ptr<const BrushObject>,
                                   std::shared_ptr<const FontObject>>;

// Pens, brushes and fonts by handle; handles count up from a value no other
// handle kind of the layer uses and are never reused.
class DrawingObjects {
 public:
  // Handles step by 2 from 0x50010 (0x50010, then 0x50012, and so on); next_ only grows, so a
  // deleted handle's value is not handed out again.
  UINT_PTR Add(DrawingObject object, bool stock) {
    std::lock_guard guard(lock_);
    const UINT_PTR handle = next_;
    next_ += 2;
    objects_.emplace(handle, Entry{std::move(object), stock});
    return handle;
  }
  // Returns a copy of the variant, so the shared_ptr keeps the object alive for the caller even if
  // another thread erases the handle.
  std::optional<DrawingObject> Find(const void* handle) const {
    std::lock_guard guard(lock_);
    auto found = objects_.find(reinterpret_cast<UINT_PTR>(handle));
    if (found == objects_.end()) return std::nullopt;
    return found->second.object;
  }
  // True for a live handle; stock objects are kept.
  bool Erase(const void* handle) {
    std::lock_guard guard(lock_);
    auto found = objects_.find(reinterpret_cast<UINT_PTR>(handle));
    if (found == objects_.end()) return false;
    // A stock handle reports success yet stays, so GetStockObject keeps returning a live object
    // after it is deleted.
    if (!found->second.stock) objects_.erase(found);
    return true;
  }

 private:
  struct Entry {
    DrawingObject object;
    bool stock;
  };
  // Mutable so that the const Find can lock it.
  mutable std::mutex lock_;
  std::unordered_map<UINT_PTR, Entry> objects_;
  UINT_PTR next_ = 0x50010;
};

// Made on the heap on first use and reachable only through this pointer, so it is never destroyed.
DrawingObjects& TheObjects() {
  static DrawingObjects* objects = new DrawingObjects;
  return *objects;
}

// The stock objects by GetStockObject index, made once.
struct StockObjects {
  // Indices given no object stay null, and GetStockObject returns null for them.
  HGDIOBJ by_index[18] = {};
  StockObjects() {
    auto brush = [](COLORREF color, bool null) {
      return reinterpret_cast<HGDIOBJ>(
          TheObjects().Add(std::make_shared<const BrushObject>(BrushObject{color, null}), true));
    };
    auto pen = [](COLORREF color, bool null) {
      return reinterpret_cast<HGDIOBJ>(
          TheObjects().Add(std::make_shared<const PenObject>(PenObject{color, null}), true));
    };
    by_index[WHITE_BRUSH] = brush(0xFFFFFF, false);
    by_index[BLACK_BRUSH] = brush(0x000000, false);
    by_index[NULL_BRUSH] = brush(0, true);
    by_index[WHITE_PEN] = pen(0xFFFFFF, false);
    by_index[BLACK_PEN] = pen(0x000000, false);
    by_index[NULL_PEN] = pen(0, true);
    // One font object serves both SYSTEM_FONT and DEFAULT_GUI_FONT, so both indices return the
    // same handle.
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(
        TheObjects().Add(std::make_shared<const FontObject>(FontObject{kGuiFace, kGuiFontPixels}), true));
    by_index[SYSTEM_FONT] = font;
    by_index[DEFAULT_GUI_FONT] = font;
  }
};

// Built on the first call, which adds the stock objects to TheObjects before any handle they get
// is asked for.
const StockObjects& Stock() {
  static StockObjects* stock = new StockObjects;
  return *stock;
}

// Null for an unknown handle or one of another kind, e.g. FindPen given a brush handle.
template <typename T>
std::shared_ptr<const T> FindAs(const void* handle) {
  std::optional<DrawingObject> found = TheObjects().Find(handle);
  if (!found) return nullptr;
  auto* object = std::get_if<std::shared_ptr<const T>>(&*found);
  return object ? *object : nullptr;
}

}  // namespace

// Bitmaps live in a separate table and are checked first; any drawing object that is neither pen
// nor brush is a font.
ObjectKind KindOf(HGDIOBJ object) {
  if (TheBitmaps().Find(object)) return ObjectKind::kBitmap;
  std::optional<DrawingObject> found = TheObjects().Find(object);
  if (!found) return ObjectKind::kNone;
  if (std::holds_alternative<std::shared_ptr<const PenObject>>(*found)) return ObjectKind::kPen;
  if (std::holds_alternative<std::shared_ptr<const BrushObject>>(*found)) return ObjectKind::kBrush;
  return ObjectKind::kFont;
}

std::shared_ptr<const PenObject> FindPen(HPEN pen) { return FindAs<PenObject>(pen); }
std::shared_ptr<const BrushObject> FindBrush(HBRUSH brush) { return FindAs<BrushObject>(brush); }
std::shared_ptr<const FontObject> FindFont(HFONT font) { return FindAs<FontObject>(font); }

// Only pens, brushes and fonts are removed here; bitmaps are not in this table.
bool DeleteDrawingObject(HGDIOBJ object) { return TheObjects().Erase(object); }

// A memory DC draws into its selected bitmap, a paint DC into its window's surface, and a display
// DC has no surface.
std::shared_ptr<ImagePixels> SurfaceOf(HDC hdc) {
  if (!IsDeviceContext(hdc)) return nullptr;
  switch (hdc->kind) {
    case DcKind::kMemory:
      return TheBitmaps().FindMutable(hdc->bitmap);
    case DcKind::kPaint:
      return WindowSurface(hdc->window, SIZE{-1, -1});
    case DcKind::kDisplay:
      break;
  }
  return nullptr;
}

}  // namespace platform::user::internal

using namespace platform::user::internal;
using platform::user::ImagePixels;

extern "C" HGDIOBJ WINAPI GetStockObject(int i) {
  // Refuses an index outside the table; one inside but never set returns null.
  if (i < 0 || i >= static_cast<int>(std::size(Stock().by_index))) return nullptr;
  return Stock().by_index[i];
}

extern "C" HPEN WINAPI CreatePen(int iStyle, int /*cWidth*/, COLORREF color) {
  // Only solid and null pens are made; the width is ignored and the colour is masked to its low 24
  // bits.
  if (iStyle != PS_SOLID && iStyle != PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HPEN>(
      TheObjects().Add(std::make_shared<const PenObject>(PenObject{color & 0xFFFFFF, iStyle == PS_NULL}), false));
}

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  return reinterpret_cast<HBRUSH>(
      TheObjects().Add(std::make_shared<const BrushObject>(BrushObject{color & 0xFFFFFF, false}), false));
}

extern "C" HDC WINAPI CreateCompatibleDC(HDC hdc) {
  // A null hdc is accepted; any other hdc must be a live DC, yet the new DC never depends on it.
  if (hdc && !IsDeviceContext(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HDC made = NewDeviceContext(DcKind::kMemory);
  if (!made) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return made;
}

extern "C" HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  if (!IsDeviceContext(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (cx < 1 || cy < 1 || cx > kLargestBitmap || cy > kLargestBitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only a memory DC passes on monochrome, from the bitmap selected into it; pixels start as
  // opaque black.
  bool monochrome = false;
  if (hdc->kind == DcKind::kMemory) {
    auto selected = TheBitmaps().Find(hdc->bitmap);
    monochrome = selected && selected->monochrome;
  }
  ImagePixels pixels{cx, cy, std::vector<DWORD>(static_cast<std::size_t>(cx) * cy, 0xFF000000u), monochrome};
  return reinterpret_cast<HBITMAP>(TheBitmaps().Add(std::move(pixels)));
}

extern "C" HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  // Only one plane at 1 or 32 bits per pixel is accepted.
  if (nWidth < 1 || nHeight < 1 || nWidth > kLargestBitmap || nHeight > kLargestBitmap || nPlanes != 1 ||
      (nBitCount != 1 && nBitCount != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool monochrome = nBitCount == 1;
  ImagePixels pixels{nWidth, nHeight, std::vector<DWORD>(static_cast<std::size_t>(nWidth) * nHeight, 0xFF000000u),
                     monochrome};
  if (lpBits) {
    const auto* bytes = static_cast<const BYTE*>(lpBits);
    // Monochrome rows are padded to 16-bit words: width 20 gives (20 + 15) / 16 * 2 = 4 bytes,
    // while 32-bit rows take width * 4.
    const std::size_t row_bytes = monochrome ? (static_cast<std::size_t>(nWidth) + 15) / 16 * 2 : nWidth * 4u;
    for (int y = 0; y < nHeight; ++y) {
      const BYTE* row = bytes + row_bytes * y;
      for (int x = 0; x < nWidth; ++x) {
        DWORD& pixel = pixels.argb[static_cast<std::size_t>(y) * nWidth + x];
        if (monochrome) {
          // The highest bit is the leftmost pixel, so x = 10 reads bit 5 of row[1]; a set bit is
          // white, a clear one black.
          pixel = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
        } else {
          // The first byte goes to the lowest position of the pixel; the fourth byte is ignored
          // and alpha is forced to 0xFF.
          pixel = 0xFF000000u | (row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16));
        }
      }
    }
  }
  return reinterpret_cast<HBITMAP>(TheBitmaps().Add(std::move(pixels)));
}

// Returns the object of the same kind that was selected before; a bitmap given to any but a memory
// DC, or an unknown handle, fails with ERROR_INVALID_HANDLE.
extern "C" HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  if (!IsDeviceContext(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ previous = nullptr;
  switch (KindOf(h)) {
    case ObjectKind::kBitmap:
      if (hdc->kind != DcKind::kMemory) break;
      previous = hdc->bitmap;
      hdc->bitmap = static_cast<HBITMAP>(h);
      return previous;
    case ObjectKind::kPen:
      previous = hdc->pen;
      hdc->pen = static_cast<HPEN>(h);
      return previous;
    case ObjectKind::kBrush:
      previous = hdc->brush;
      hdc->brush = static_cast<HBRUSH>(h);
      return previous;
    case ObjectKind::kFont:
      previous = hdc->font;
      hdc->font = static_cast<HFONT>(h);
      return previous;
    case ObjectKind::kNone:
      break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

extern "C" COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  if (!IsDeviceContext(hdc)) return CLR_INVALID;
  // Masks the colour to 24 bits and returns the one it replaces.
  return std::exchange(hdc->text_color, color & 0xFFFFFF);
}

extern "C" COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  if (!IsDeviceContext(hdc)) return CLR_INVALID;
  return std::exchange(hdc->background, color & 0xFFFFFF);
}

extern "C" int WINAPI SetBkMode(HDC hdc, int mode) {
  // Any mode besides TRANSPARENT and OPAQUE returns 0 and leaves the DC as it was.
  if (!IsDeviceContext(hdc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(hdc->background_mode, mode);
}

// Both getters give CLR_INVALID for a handle that is not a device context.
extern "C" COLORREF WINAPI GetTextColor(HDC hdc) { return IsDeviceContext(hdc) ? hdc->text_color : CLR_INVALID; }
extern "C" COLORREF WINAPI GetBkColor(HDC hdc) { return IsDeviceContext(hdc) ? hdc->background : CLR_INVALID; }
