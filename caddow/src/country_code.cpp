#include "country_code.h"

#include <limits>
#include <string>

#include "driver_common/country_code.h"
#include "platform/base/locale.h"

namespace caddow {
namespace {

// A LONG has at most 10 digits; the locale is asked for no more than this.
constexpr int kMostCountryCodeChars = 16;

}  // namespace

std::optional<LONG> ReadLocaleCountryCode() {
  int size = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0);
  if (size <= 1 || size > kMostCountryCodeChars) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(size), u'\0');
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text.data(), size) <= 0) return std::nullopt;
  text.resize(text.find(u'\0'));
  if (text.empty()) return std::nullopt;
  LONG value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    LONG digit = c - u'0';
    if (value > (std::numeric_limits<LONG>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

void InstallCountryCodeReader() { driver_common::SetCountryCodeReader(&ReadLocaleCountryCode); }

}  // namespace caddow
