// Brushes: solid and pattern BRUSHOBJs, and the driver's realization of them.
#include "gdi_brush.h"

#include "errno_map.h"
#include "gdi_object_table.h"
#include "gdi_pixels.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi {

struct Brush::Impl {
  BRUSHOBJ brush{};
  // A pattern brush: the pattern as the driver sees it, and in target values.
  std::optional<EngineBitmap> pattern;
  Palette pattern_palette;
  std::vector<ULONG> values;
  LONG width = 0;
  LONG height = 0;
  ULONG hatch = HS_DDI_MAX;
  // The driver that realizes it.
  PFN_DrvRealizeBrush realize = nullptr;
  SURFOBJ* target = nullptr;
  std::optional<ColorTranslation> translation;
  std::vector<std::unique_ptr<BYTE[]>> allocations;
  bool realize_tried = false;
};

namespace {

using BrushSet = internal::LiveSet<BRUSHOBJ, Brush::Impl>;

BrushSet& Brushes() {
  static BrushSet* set = new BrushSet;
  return *set;
}

// A realization larger than this is a driver fault, not a brush.
constexpr ULONG kMaxRealizationBytes = 16u << 20;

Palette PaletteOfImage(const Bitmap& image) {
  if (internal::BitsPerPixel(image.format) <= 8 && !image.palette.empty()) return Palette::Indexed(image.palette);
  return Palette::ForFormat(image.format);
}

}  // namespace

Brush::Brush(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { Brushes().Add(&impl_->brush, impl_.get()); }

Brush Brush::Solid(COLORREF color, const Palette& target) {
  auto impl = std::make_unique<Impl>();
  impl->brush.iSolidColor = target.FromColor(color);
  return Brush(std::move(impl));
}

std::optional<Brush> Brush::Pattern(const Bitmap& pattern, const Palette& target, ULONG hatch) {
  auto bitmap = EngineBitmap::Create(pattern);
  if (!bitmap) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->brush.iSolidColor = BRUSHOBJ_NOT_SOLID;
  impl->pattern_palette = PaletteOfImage(pattern);
  impl->width = pattern.width;
  impl->height = pattern.height;
  impl->hatch = hatch;
  auto view = internal::PixelView::Of(bitmap->surface());
  ColorTranslation to_target(impl->pattern_palette, target);
  impl->values.reserve(static_cast<std::size_t>(pattern.width) * static_cast<std::size_t>(pattern.height));
  for (LONG y = 0; y < pattern.height; ++y) {
    for (LONG x = 0; x < pattern.width; ++x) impl->values.push_back(to_target.Translate(view->Get(x, y)));
  }
  impl->pattern = std::move(bitmap);
  return Brush(std::move(impl));
}

Brush::Brush(Brush&&) noexcept = default;
Brush& Brush::operator=(Brush&& other) noexcept {
  if (this != &other) {
    if (impl_) Brushes().Remove(&impl_->brush);
    impl_ = std::move(other.impl_);
  }
  return *this;
}
Brush::~Brush() {
  if (impl_) Brushes().Remove(&impl_->brush);
}

BRUSHOBJ* Brush::get() const { return impl_ ? &impl_->brush : nullptr; }

void Brush::BindDriver(PFN_DrvRealizeBrush realize, SURFOBJ* target, const Palette& device_palette) {
  impl_->realize = realize;
  impl_->target = target;
  if (impl_->pattern) impl_->translation.emplace(impl_->pattern_palette, device_palette);
}

namespace internal {

std::optional<BrushPattern> PatternOf(const BRUSHOBJ* brush) {
  const Brush::Impl* impl = Brushes().Find(brush);
  if (!impl || !impl->pattern) return std::nullopt;
  return BrushPattern{&impl->values, impl->width, impl->height};
}

}  // namespace internal
}  // namespace platform::gdi

extern "C" {

PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  auto* impl = platform::gdi::Brushes().Find(pbo);
  if (!impl || cj == 0 || cj > platform::gdi::kMaxRealizationBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::internal::GuardExport<PVOID>(nullptr, [&]() -> PVOID {
    impl->allocations.push_back(std::make_unique<BYTE[]>(cj));  // value-initialised: zeroed
    return impl->allocations.back().get();
  });
}

// The first call realizes; the answer (a realization, or none) then stands
// for the brush's life, so DrvRealizeBrush runs at most once per brush.
PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  auto* impl = platform::gdi::Brushes().Find(pbo);
  if (!impl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pbo->pvRbrush || impl->realize_tried) return pbo->pvRbrush;
  if (!impl->realize || !impl->pattern) return nullptr;
  impl->realize_tried = true;
  std::size_t before = impl->allocations.size();
  XLATEOBJ* xlate = impl->translation ? impl->translation->get() : nullptr;
  BOOL realized = impl->realize(pbo, impl->target, impl->pattern->surface(), nullptr, xlate, impl->hatch);
  if (realized && impl->allocations.size() > before) pbo->pvRbrush = impl->allocations.back().get();
  return pbo->pvRbrush;
}

}  // extern "C"
