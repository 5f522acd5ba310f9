#include "linguistic_compare.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/locale.h"

namespace platform::internal {
namespace {

// One collator per locale and strength, opened at first use and kept for the
// life of the process: opening one costs far more than a comparison, and a
// sort compares many times. ICU's collators are not documented as safe to
// share between threads, so every comparison holds the lock.
class CollatorCache {
 public:
  std::optional<int> Compare(const std::string& locale, bool ignore_case, std::u16string_view a,
                             std::u16string_view b) {
    std::lock_guard guard(lock_);
    UCollator* collator = Find(locale, ignore_case);
    if (!collator) return std::nullopt;
    UCollationResult order = ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()),
                                          static_cast<int32_t>(a.size()), reinterpret_cast<const UChar*>(b.data()),
                                          static_cast<int32_t>(b.size()));
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
  }

 private:
  UCollator* Find(const std::string& locale, bool ignore_case) {
    auto key = std::make_pair(locale, ignore_case);
    auto found = collators_.find(key);
    if (found != collators_.end()) return found->second;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
      if (collator) ucol_close(collator);
      return nullptr;
    }
    // Secondary strength: base letters and accents; case, width and kana
    // type are tertiary differences.
    ucol_setStrength(collator, ignore_case ? UCOL_SECONDARY : UCOL_TERTIARY);
    collators_.emplace(key, collator);
    return collator;
  }

  std::mutex lock_;
  std::map<std::pair<std::string, bool>, UCollator*> collators_;
};

// Never destroyed: a thread may still compare while the process exits.
CollatorCache& Collators() {
  static CollatorCache* cache = new CollatorCache;
  return *cache;
}

// The ICU locale of a locale identifier; the invariant locale is ICU's root.
std::optional<std::string> IcuLocaleOf(LCID locale) {
  if (locale == LOCALE_INVARIANT) return std::string();
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) locale = GetUserDefaultLCID();
  // A country without a locale of its own compares as the root does.
  if (locale == LOCALE_CUSTOM_DEFAULT) return std::string();
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uloc_getLocaleForLCID(locale, name, sizeof(name), &status);
  if (U_FAILURE(status) || length <= 0) return std::nullopt;
  return std::string(name, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<int> CompareLinguistic(LCID locale, bool ignore_case, std::u16string_view a, std::u16string_view b) {
  std::optional<std::string> name = IcuLocaleOf(locale);
  if (!name) return std::nullopt;
  std::optional<int> order = Collators().Compare(*name, ignore_case, a, b);
  if (!order || *order != 0) return order;
  // Equal in the collation: only code points that the collation ignores at
  // this strength tell the texts apart.
  return ignore_case ? CompareIgnoreCase(a, b) : CompareOrdinal(a, b);
}

}  // namespace platform::internal
