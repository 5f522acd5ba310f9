// CalcPri: how many characters a format yields with its arguments, so a
// caller can size a buffer before formatting into it.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "brimlet/brimlet.h"
#include "platform/base/format.h"
#include "platform/base/unicode.h"

namespace {

using platform::format_internal::Conversion;
using platform::format_internal::Directive;
using platform::format_internal::Length;

// Counts one conversion with its own flags and width, consuming its arguments.
int CountConversion(const Directive& directive, std::u16string_view text, va_list& args) {
  const std::u16string format_text(text);
  int star[2] = {0, 0};
  int stars = 0;
  if (directive.width_from_argument) star[stars++] = va_arg(args, int);
  if (directive.precision_from_argument) star[stars++] = va_arg(args, int);
  auto count = [&](auto value) {
    switch (stars) {
      case 0: return _scwprintf(format_text.c_str(), value);
      case 1: return _scwprintf(format_text.c_str(), star[0], value);
      default: return _scwprintf(format_text.c_str(), star[0], star[1], value);
    }
  };
  switch (directive.conversion) {
    case Conversion::kSigned:
    case Conversion::kUnsigned:
      if (directive.length == Length::k64) return count(va_arg(args, long long));
      return count(va_arg(args, int));
    case Conversion::kChar: return count(va_arg(args, int));
    case Conversion::kText:
    case Conversion::kPointer: return count(va_arg(args, void*));
    case Conversion::kPercent: return 1;
    default: break;
  }
  if (directive.type == U'f') {
    // The formatter has no floating point; the C library counts this one.
    std::string narrow = platform::Utf16ToUtf8(format_text);
    double value = va_arg(args, double);
    switch (stars) {
      case 0: return std::snprintf(nullptr, 0, narrow.c_str(), value);
      case 1: return std::snprintf(nullptr, 0, narrow.c_str(), star[0], value);
      default: return std::snprintf(nullptr, 0, narrow.c_str(), star[0], star[1], value);
    }
  }
  return static_cast<int>(text.size());  // an unknown conversion is written as it stands
}

}  // namespace

extern "C" int WINAPIV CalcPri(LPCWSTR format, ...) {
  if (!format) return 0;
  std::u16string_view rest = platform::WideView(format);
  va_list args;
  va_start(args, format);
  int total = 0;
  while (!rest.empty()) {
    if (rest.front() != u'%') {
      ++total;
      rest.remove_prefix(1);
      continue;
    }
    Directive directive = platform::format_internal::ParseDirective<char16_t>(rest);
    int counted = CountConversion(directive, rest.substr(0, directive.size), args);
    total += counted > 0 ? counted : 0;
    rest.remove_prefix(directive.size);
  }
  va_end(args);
  return total;
}
