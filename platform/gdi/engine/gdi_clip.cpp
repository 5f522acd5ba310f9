// Clip regions: the banded rectangle form, CLIPOBJ and its enumeration.
#include <algorithm>
#include <cstring>
#include <atomic>
#include <unordered_map>

#include "errno_map.h"
#include "gdi_clip.h"
#include "gdi_object_table.h"
#include "gdi_pixels.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi {
namespace {

// One band: the rows top..bottom and the spans [left, right) that cover them.
struct Band {
  LONG top;
  LONG bottom;
  std::vector<std::pair<LONG, LONG>> spans;
};

std::vector<Band> BandsOf(std::span<const RECTL> input) {
  std::vector<RECTL> rects;
  for (const RECTL& r : input) {
    if (!internal::IsEmpty(r)) rects.push_back(r);
  }
  std::vector<LONG> edges;
  for (const RECTL& r : rects) {
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<Band> bands;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    LONG top = edges[i], bottom = edges[i + 1];
    std::vector<std::pair<LONG, LONG>> covering;
    for (const RECTL& r : rects) {
      if (r.top <= top && r.bottom >= bottom) covering.emplace_back(r.left, r.right);
    }
    std::sort(covering.begin(), covering.end());
    std::vector<std::pair<LONG, LONG>> spans;
    for (const auto& span : covering) {
      if (!spans.empty() && span.first <= spans.back().second) {
        spans.back().second = std::max(spans.back().second, span.second);
      } else {
        spans.push_back(span);
      }
    }
    if (spans.empty()) continue;
    // A band right below one with the same spans only makes that one taller.
    if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
      bands.back().bottom = bottom;
    } else {
      bands.push_back({top, bottom, std::move(spans)});
    }
  }
  return bands;
}

ULONG NextUniq() {
  static std::atomic<ULONG> next{1};
  ULONG value = next.fetch_add(1);
  return value == 0 ? next.fetch_add(1) : value;
}

// Where an enumeration stands.
struct Enumeration {
  std::vector<RECTL> order;
  std::size_t next = 0;
};

// Enumerations of clips the engine did not make (a driver's own DC_RECT
// clip): per thread, by address, forgotten in bulk when many piled up.
Enumeration& ForeignEnumeration(const CLIPOBJ* clip) {
  thread_local std::unordered_map<const CLIPOBJ*, Enumeration> foreign;
  if (foreign.size() > 64 && !foreign.contains(clip)) foreign.clear();
  return foreign[clip];
}

}  // namespace

struct ClipRegion::Impl {
  CLIPOBJ clip{};
  std::vector<Band> bands;
  std::vector<RECTL> rectangles;
  Enumeration enumeration;
};

namespace {

using ClipSet = internal::LiveSet<CLIPOBJ, ClipRegion::Impl>;

ClipSet& Clips() {
  static ClipSet* set = new ClipSet;
  return *set;
}

}  // namespace

ClipRegion::ClipRegion(std::span<const RECTL> rectangles) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.bands = BandsOf(rectangles);
  RECTL bounds{0, 0, 0, 0};
  for (const Band& band : impl.bands) {
    for (const auto& span : band.spans) {
      RECTL r{span.first, band.top, span.second, band.bottom};
      if (impl.rectangles.empty()) {
        bounds = r;
      } else {
        bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
      }
      impl.rectangles.push_back(r);
    }
  }
  std::size_t count = impl.rectangles.size();
  impl.clip.iUniq = NextUniq();
  impl.clip.rclBounds = bounds;
  impl.clip.iDComplexity = count > 1 ? DC_COMPLEX : DC_RECT;
  impl.clip.iFComplexity = count <= 1 ? FC_RECT : (count <= 4 ? FC_RECT4 : FC_COMPLEX);
  impl.clip.iMode = TC_RECTANGLES;
  Clips().Add(&impl.clip, impl_.get());
}

ClipRegion::ClipRegion(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  Clips().Add(&impl_->clip, impl_.get());
}

ClipRegion ClipRegion::Trivial(const RECTL& bounds) {
  auto impl = std::make_unique<Impl>();
  impl->clip.iUniq = NextUniq();
  impl->clip.rclBounds = bounds;
  impl->clip.iDComplexity = DC_TRIVIAL;
  impl->clip.iFComplexity = FC_RECT;
  impl->clip.iMode = TC_RECTANGLES;
  return ClipRegion(std::move(impl));
}

ClipRegion::ClipRegion(ClipRegion&&) noexcept = default;
ClipRegion& ClipRegion::operator=(ClipRegion&& other) noexcept {
  if (this != &other) {
    if (impl_) Clips().Remove(&impl_->clip);
    impl_ = std::move(other.impl_);
  }
  return *this;
}
ClipRegion::~ClipRegion() {
  if (impl_) Clips().Remove(&impl_->clip);
}

CLIPOBJ* ClipRegion::get() const { return impl_ ? &impl_->clip : nullptr; }

const std::vector<RECTL>& ClipRegion::rectangles() const {
  static const std::vector<RECTL> none;
  return impl_ ? impl_->rectangles : none;
}

namespace internal {

std::optional<std::vector<RECTL>> ClipTarget(const CLIPOBJ* clip, const RECTL& target) {
  std::vector<RECTL> parts;
  auto keep = [&](const RECTL& r) {
    RECTL cut = Intersect(r, target);
    if (!IsEmpty(cut)) parts.push_back(cut);
  };
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    keep(target);
  } else if (clip->iDComplexity == DC_RECT) {
    keep(clip->rclBounds);
  } else {
    const ClipRegion::Impl* region = Clips().Find(clip);
    if (!region) return std::nullopt;
    for (const RECTL& r : region->rectangles) keep(r);
  }
  return parts;
}

}  // namespace internal
}  // namespace platform::gdi

using platform::gdi::ClipRegion;

extern "C" {

ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  using namespace platform::gdi;
  if (!pco || iType != CT_RECTANGLES || iDirection > CD_ANY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return platform::internal::GuardExport<ULONG>(0, [&]() -> ULONG {
    ClipRegion::Impl* region = Clips().Find(pco);
    Enumeration& enumeration = region ? region->enumeration : ForeignEnumeration(pco);
    enumeration = {};
    if (!region || pco->iDComplexity != DC_COMPLEX) {
      // A trivial or single-rectangle clip is its bounds.
      if (!internal::IsEmpty(pco->rclBounds)) enumeration.order.push_back(pco->rclBounds);
    } else {
      bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
      bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
      std::size_t bands = region->bands.size();
      for (std::size_t b = 0; b < bands; ++b) {
        const auto& band = region->bands[up ? bands - 1 - b : b];
        std::size_t spans = band.spans.size();
        for (std::size_t s = 0; s < spans; ++s) {
          const auto& span = band.spans[left ? spans - 1 - s : s];
          RECTL r{span.first, band.top, span.second, band.bottom};
          // Without bAll only what lies inside the bounds is asked for.
          if (!bAll) r = internal::Intersect(r, pco->rclBounds);
          if (!internal::IsEmpty(r)) enumeration.order.push_back(r);
        }
      }
    }
    ULONG count = static_cast<ULONG>(enumeration.order.size());
    return (cLimit != 0 && count > cLimit) ? CLIPOBJ_COUNT_UNKNOWN : count;
  });
}

BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  using namespace platform::gdi;
  if (!pco || !pul || cj < sizeof(ULONG)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ClipRegion::Impl* region = Clips().Find(pco);
  Enumeration& enumeration = region ? region->enumeration : ForeignEnumeration(pco);
  std::size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  std::size_t left = enumeration.order.size() - enumeration.next;
  std::size_t count = std::min(room, left);
  auto* out = reinterpret_cast<ENUMRECTS*>(pul);
  out->c = static_cast<ULONG>(count);
  // The caller's array is longer than ENUMRECTS declares: write through the
  // byte address, inside the cj bytes it said it has.
  auto* rects = reinterpret_cast<BYTE*>(pul) + offsetof(ENUMRECTS, arcl);
  std::memcpy(rects, enumeration.order.data() + enumeration.next, count * sizeof(RECTL));
  enumeration.next += count;
  return enumeration.next < enumeration.order.size() ? TRUE : FALSE;
}

}  // extern "C"
