// Colour translations between two palettes (XLATEOBJ and its services).
#include <atomic>

#include "gdi_object_table.h"
#include "gdi_xlate.h"
#include "platform/gdi/engine.h"

namespace platform::gdi {

struct ColorTranslation::Impl {
  XLATEOBJ xlate{};
  Palette source;
  Palette destination;
  std::vector<ULONG> table;
  bool trivial = false;

  ULONG Translate(ULONG value) const {
    if (trivial) return value;
    if (!table.empty()) return value < table.size() ? table[value] : 0;
    return destination.FromColor(source.ToColor(value));
  }
};

namespace {

using TranslationSet = internal::LiveSet<XLATEOBJ, ColorTranslation::Impl>;

TranslationSet& Translations() {
  static TranslationSet* set = new TranslationSet;
  return *set;
}

// iUniq tells a driver that two translations are the same; 0 would mean
// "do not cache", so every translation gets a number of its own.
ULONG NextUniq() {
  static std::atomic<ULONG> next{1};
  ULONG value = next.fetch_add(1);
  return value == 0 ? next.fetch_add(1) : value;
}

}  // namespace

ColorTranslation::ColorTranslation(const Palette& source, const Palette& destination)
    : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.source = source;
  impl.destination = destination;
  impl.trivial = source == destination;
  XLATEOBJ& x = impl.xlate;
  x.iUniq = NextUniq();
  x.iSrcType = static_cast<USHORT>(source.mode);
  x.iDstType = static_cast<USHORT>(destination.mode);
  if (impl.trivial) {
    x.flXlate = XO_TRIVIAL;
  } else if (source.mode == PAL_INDEXED) {
    for (COLORREF color : source.colors) impl.table.push_back(destination.FromColor(color));
    x.flXlate = XO_TABLE;
    x.cEntries = static_cast<ULONG>(impl.table.size());
    x.pulXlate = impl.table.data();
  }
  // A trivial translation says only that: a driver may test for it with ==.
  if (!impl.trivial && destination.mode == PAL_INDEXED && destination.colors.size() == 2) x.flXlate |= XO_TO_MONO;
  Translations().Add(&impl.xlate, impl_.get());
}

ColorTranslation::ColorTranslation(ColorTranslation&&) noexcept = default;
ColorTranslation& ColorTranslation::operator=(ColorTranslation&& other) noexcept {
  if (this != &other) {
    if (impl_) Translations().Remove(&impl_->xlate);
    impl_ = std::move(other.impl_);
  }
  return *this;
}

ColorTranslation::~ColorTranslation() {
  if (impl_) Translations().Remove(&impl_->xlate);
}

XLATEOBJ* ColorTranslation::get() const { return impl_ ? &impl_->xlate : nullptr; }

ULONG ColorTranslation::Translate(ULONG value) const { return impl_ ? impl_->Translate(value) : value; }

namespace internal {

Translator::Translator(XLATEOBJ* xlate) {
  if (!xlate) return;
  engine_ = Translations().Find(xlate);
  if (engine_) return;
  // A translation the driver made itself: only its public fields count.
  if ((xlate->flXlate & XO_TABLE) && xlate->pulXlate) {
    table_ = xlate->pulXlate;
    entries_ = xlate->cEntries;
  }
}

ULONG Translator::operator()(ULONG value) const {
  if (engine_) {
    if (!cached_ || cached_in_ != value) {
      cached_out_ = engine_->Translate(value);
      cached_in_ = value;
      cached_ = true;
    }
    return cached_out_;
  }
  if (table_) return value < entries_ ? table_[value] : 0;
  return value;
}

}  // namespace internal
}  // namespace platform::gdi

extern "C" {

ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) { return platform::gdi::internal::Translator(pxlo)(iColor); }

ULONG* WINAPI XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  if (!pxlo || !(pxlo->flXlate & XO_TABLE)) return nullptr;
  return pxlo->pulXlate;
}

}  // extern "C"
