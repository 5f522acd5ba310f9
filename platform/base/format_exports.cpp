// The Windows-named printf forms: wsprintf and the C runtime's bounded and
// counting forms, wide and ANSI, on the one engine. C varargs carry no types,
// so each argument is read as its conversion says (as Windows reads it).
#include <cerrno>
#include <climits>
#include <cstdarg>

#include "platform/base/format.h"
#include "platform/base/last_error.h"
#include "platform/base/wide_string.h"

namespace platform::format_internal {
namespace {

// wsprintf's documented largest buffer, taken in characters, terminator
// included: a caller's 1024-character buffer is never overrun.
constexpr std::size_t kWsprintfLimit = 1024;

class VaListSource final : public ArgumentSource {
 public:
  explicit VaListSource(va_list args) { va_copy(args_, args); }
  ~VaListSource() override { va_end(args_); }
  VaListSource(const VaListSource&) = delete;
  VaListSource& operator=(const VaListSource&) = delete;

  std::optional<FormatArg> Next(Need need) override {
    FormatArg arg;
    switch (need) {
      case Need::kInt32:
        // int, DWORD, LONG and promoted WCHAR/short/char all travel as 32 bits.
        arg.type = ArgClass::kSmallInteger;
        arg.integer = va_arg(args_, unsigned int);
        break;
      case Need::kInt64:
        arg.type = ArgClass::kLargeInteger;
        arg.integer = va_arg(args_, unsigned long long);
        break;
      case Need::kPointer:
      case Need::kNarrowText:
      case Need::kWideText:
        arg.type = ArgClass::kPointer;
        arg.pointer = va_arg(args_, const void*);
        break;
    }
    return arg;
  }

 private:
  va_list args_;
};

template <class Char>
std::basic_string_view<Char> FormatView(const Char* format) {
  return std::basic_string_view<Char>(format);
}

int ClampToInt(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(n); }

template <class Char>
int Wsprintf(Char* out, const Char* format, va_list args) {
  if (!out || !format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    VaListSource source(args);
    FormatResult result = FormatToBuffer(std::span<Char>(out, kWsprintfLimit), FormatView(format), source);
    if (result.truncated) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(result.written);
  } catch (...) {
    out[0] = 0;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

// swprintf_s when count is kWhole, _snwprintf_s otherwise: see format.h.
constexpr std::size_t kWhole = static_cast<std::size_t>(-2);

template <class Char>
int Bounded(Char* buffer, std::size_t size, std::size_t count, const Char* format, va_list args) {
  if (!buffer || size == 0) return -1;
  if (!format) {
    buffer[0] = 0;
    return -1;
  }
  try {
    // With a count, the buffer is cut at count characters; without one, the
    // whole output must fit.
    std::size_t capacity = (count == _TRUNCATE || count == kWhole || count >= size) ? size : count + 1;
    VaListSource source(args);
    FormatResult result = FormatToBuffer(std::span<Char>(buffer, capacity), FormatView(format), source);
    if (!result.truncated) return ClampToInt(result.written);
    if (count == _TRUNCATE) return -1;               // the cut text stays
    if (count != kWhole && count < size) return -1;  // cut at count, as asked
    buffer[0] = 0;                                   // did not fit at all
    return -1;
  } catch (...) {
    buffer[0] = 0;
    return -1;
  }
}

template <class Char>
int Count(const Char* format, va_list args) {
  if (!format) return -1;
  try {
    VaListSource source(args);
    return ClampToInt(FormatToBuffer(std::span<Char>(), FormatView(format), source).needed);
  } catch (...) {
    return -1;
  }
}

}  // namespace
}  // namespace platform::format_internal

using platform::format_internal::Bounded;
using platform::format_internal::Count;
using platform::format_internal::kWhole;
using platform::format_internal::Wsprintf;

// Each variadic form collects its arguments and hands them to its va_list form.
#define NORVANE_FORWARD_VARARGS(last, call) \
  va_list args;                             \
  va_start(args, last);                     \
  int result = call;                        \
  va_end(args);                             \
  return result

// wsprintf of one character type: the va_list form and the variadic form.
#define NORVANE_WSPRINTF_FORMS(Char, vname, name)                                              \
  extern "C" int WINAPI vname(Char* lpOut, const Char* lpFmt, va_list arglist) {               \
    return Wsprintf(lpOut, lpFmt, arglist);                                                    \
  }                                                                                            \
  extern "C" int WINAPIV name(Char* lpOut, const Char* lpFmt, ...) {                           \
    NORVANE_FORWARD_VARARGS(lpFmt, Wsprintf(lpOut, lpFmt, args));                              \
  }

// The C runtime's bounded forms (whole output, or cut at a count) and its
// counting form, of one character type, each with its variadic twin.
#define NORVANE_CRT_FORMS(Char, vs, s, vsn, sn, vsc, sc)                                       \
  extern "C" int vs(Char* buffer, std::size_t sizeOfBuffer, const Char* format, va_list argptr) { \
    return Bounded(buffer, sizeOfBuffer, kWhole, format, argptr);                              \
  }                                                                                            \
  extern "C" int s(Char* buffer, std::size_t sizeOfBuffer, const Char* format, ...) {          \
    NORVANE_FORWARD_VARARGS(format, Bounded(buffer, sizeOfBuffer, kWhole, format, args));      \
  }                                                                                            \
  extern "C" int vsn(Char* buffer, std::size_t sizeOfBuffer, std::size_t count, const Char* format, \
                     va_list argptr) {                                                         \
    return Bounded(buffer, sizeOfBuffer, count, format, argptr);                               \
  }                                                                                            \
  extern "C" int sn(Char* buffer, std::size_t sizeOfBuffer, std::size_t count, const Char* format, ...) { \
    NORVANE_FORWARD_VARARGS(format, Bounded(buffer, sizeOfBuffer, count, format, args));       \
  }                                                                                            \
  extern "C" int vsc(const Char* format, va_list argptr) { return Count(format, argptr); }      \
  extern "C" int sc(const Char* format, ...) { NORVANE_FORWARD_VARARGS(format, Count(format, args)); }

NORVANE_WSPRINTF_FORMS(WCHAR, wvsprintfW, wsprintfW)
NORVANE_WSPRINTF_FORMS(char, wvsprintfA, wsprintfA)
NORVANE_CRT_FORMS(WCHAR, vswprintf_s, swprintf_s, _vsnwprintf_s, _snwprintf_s, _vscwprintf, _scwprintf)
NORVANE_CRT_FORMS(char, vsprintf_s, sprintf_s, _vsnprintf_s, _snprintf_s, _vscprintf, _scprintf)
