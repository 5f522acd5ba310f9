// The formatter: wsprintf/swprintf-style formatting of UTF-16 text, and its
// ANSI twin. One engine serves the Windows-named C entry points (C varargs) and
// the type-checked C++ front end (FormatWide, FormatAnsi), which never goes
// through varargs.
//
// A conversion is %[flags][width][.precision][length]type:
//   flags      '-' left-justify, '+' sign always, ' ' space for a positive sign,
//              '#' 0x/0X/0 prefix, '0' pad numbers with zeros
//   width      digits or '*' (an int argument; negative means '-')
//   precision  digits or '*': minimum digits of a number, maximum characters
//              of a string (a negative '*' means none)
//   length     h (16 bits), l (32 bits: LONG and DWORD are 32 bits, as on
//              Windows), ll and I64 (64 bits)
//   type       d i u x X o   integers
//              c C           a character: in a wide format %c is a WCHAR (promoted
//                            to int) and %C a char; in a narrow format the reverse;
//                            %hc is always a char, %lc always a WCHAR
//              s S           a zero-terminated string, the same rule: %s is the
//                            format's own width, %S the other; %hs is always narrow,
//                            %ls always wide; a null pointer prints "(null)"
//              p             a pointer: 16 upper-case hex digits, no prefix
//              %             a percent sign
// Width and precision are capped at 65536. Text of the other width (narrow in
// a wide format, wide in a narrow one) is converted through the machine's ANSI
// code page (CP_ACP), read once per call. A string precision counts units of the
// source as well as of the output, so a precision bounds what is read of a
// buffer that need not be terminated. Output is cut after complete characters
// only (never inside a surrogate pair or a double-byte character). A conversion
// the engine does not know, or (in a C++ call with a run-time format) whose
// argument is missing or of the wrong kind, is copied to the output as written
// and takes no argument.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/types.h"
#include "platform/base/wide_string.h"  // _TRUNCATE


extern "C" {

// wsprintf: writes at most 1024 characters, the terminator included (the
// documented largest buffer), and returns the count written without the
// terminator; output cut at that limit sets ERROR_INSUFFICIENT_BUFFER.
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

// The C runtime's bounded forms; sizes are in characters, terminator included.
// swprintf_s: the length written, or -1 with the buffer emptied when the output
// does not fit (or an argument is null or zero).
int swprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, const WCHAR* format, ...);
int vswprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, const WCHAR* format, va_list argptr);
// _snwprintf_s: writes at most `count` characters (with _TRUNCATE: what fits).
// The length written, or -1 when the output was cut (the buffer holds the cut
// text) or, without _TRUNCATE, when `count` characters do not fit (emptied).
int _snwprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, std::size_t count, const WCHAR* format, ...);
int _vsnwprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, std::size_t count, const WCHAR* format, va_list argptr);
// _scwprintf: the length the whole output needs, without the terminator; the
// way to size a buffer before formatting into it.
int _scwprintf(const WCHAR* format, ...);
int _vscwprintf(const WCHAR* format, va_list argptr);

int sprintf_s(char* buffer, std::size_t sizeOfBuffer, const char* format, ...);
int vsprintf_s(char* buffer, std::size_t sizeOfBuffer, const char* format, va_list argptr);
int _snprintf_s(char* buffer, std::size_t sizeOfBuffer, std::size_t count, const char* format, ...);
int _vsnprintf_s(char* buffer, std::size_t sizeOfBuffer, std::size_t count, const char* format, va_list argptr);
int _scprintf(const char* format, ...);
int _vscprintf(const char* format, va_list argptr);

}  // extern "C"

namespace platform {

// What a bounded format did: `written` characters are in the buffer before its
// terminator, the whole output has `needed`, and `truncated` says the buffer got
// less than all of it. Counting (an empty buffer) writes nothing and is not
// truncation.
struct FormatResult {
  std::size_t written = 0;
  std::size_t needed = 0;
  bool truncated = false;
};

namespace format_internal {

inline constexpr int kMaxField = 65536;

enum class Length : std::uint8_t { kDefault, kShort, kLong, k64 };
enum class Conversion : std::uint8_t { kSigned, kUnsigned, kPointer, kChar, kText, kPercent, kUnknown };
// What one argument of a conversion must be.
enum class Need : std::uint8_t { kInt32, kInt64, kPointer, kNarrowText, kWideText };

// One parsed conversion.
struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  bool width_from_argument = false;
  bool precision_from_argument = false;
  int width = 0;
  int precision = -1;  // none
  Length length = Length::kDefault;
  Conversion conversion = Conversion::kUnknown;
  char32_t type = 0;           // the conversion letter as written
  bool wide_argument = false;  // kChar, kText: the argument is UTF-16
  std::size_t size = 0;        // characters of the format it spans, '%' included
};

struct Needs {
  Need items[3] = {};
  int count = 0;
  constexpr void Add(Need need) { items[count++] = need; }
};

// The arguments a conversion takes, in order: '*' width, '*' precision, value.
constexpr Needs NeedsOf(const Directive& directive) {
  Needs needs;
  if (directive.conversion == Conversion::kPercent || directive.conversion == Conversion::kUnknown) return needs;
  if (directive.width_from_argument) needs.Add(Need::kInt32);
  if (directive.precision_from_argument) needs.Add(Need::kInt32);
  switch (directive.conversion) {
    case Conversion::kSigned:
    case Conversion::kUnsigned: needs.Add(directive.length == Length::k64 ? Need::kInt64 : Need::kInt32); break;
    case Conversion::kChar: needs.Add(Need::kInt32); break;
    case Conversion::kPointer: needs.Add(Need::kPointer); break;
    case Conversion::kText: needs.Add(directive.wide_argument ? Need::kWideText : Need::kNarrowText); break;
    default: break;
  }
  return needs;
}

// Parses the conversion at the start of `format` (which starts with '%'). A
// format that ends inside it gives kUnknown spanning the rest.
template <class Char>
constexpr Directive ParseDirective(std::basic_string_view<Char> format) {
  constexpr bool kWideFormat = std::is_same_v<Char, char16_t>;
  Directive directive;
  std::size_t i = 1;
  auto at = [&](std::size_t k) -> char32_t { return k < format.size() ? static_cast<char32_t>(format[k]) : 0; };
  auto number = [&]() {
    int value = 0;
    for (; at(i) >= U'0' && at(i) <= U'9'; ++i) {
      value = value * 10 + static_cast<int>(at(i) - U'0');
      if (value > kMaxField) value = kMaxField;
    }
    return value;
  };

  for (;; ++i) {
    char32_t c = at(i);
    if (c == U'-')
      directive.left = true;
    else if (c == U'+')
      directive.plus = true;
    else if (c == U' ')
      directive.space = true;
    else if (c == U'#')
      directive.alt = true;
    else if (c == U'0')
      directive.zero = true;
    else
      break;
  }
  if (at(i) == U'*') {
    directive.width_from_argument = true;
    ++i;
  } else {
    directive.width = number();
  }
  if (at(i) == U'.') {
    ++i;
    if (at(i) == U'*') {
      directive.precision_from_argument = true;
      ++i;
    } else {
      directive.precision = number();
    }
  }
  if (at(i) == U'h') {
    directive.length = Length::kShort;
    ++i;
  } else if (at(i) == U'l' && at(i + 1) == U'l') {
    directive.length = Length::k64;
    i += 2;
  } else if (at(i) == U'l') {
    directive.length = Length::kLong;
    ++i;
  } else if (at(i) == U'I' && at(i + 1) == U'6' && at(i + 2) == U'4') {
    directive.length = Length::k64;
    i += 3;
  }
  if (i >= format.size()) {
    directive.size = format.size();
    return directive;
  }
  char32_t type = at(i);
  directive.type = type;
  directive.size = i + 1;
  switch (type) {
    case U'd':
    case U'i': directive.conversion = Conversion::kSigned; break;
    case U'u':
    case U'x':
    case U'X':
    case U'o': directive.conversion = Conversion::kUnsigned; break;
    case U'p': directive.conversion = Conversion::kPointer; break;
    case U'c':
    case U'C': directive.conversion = Conversion::kChar; break;
    case U's':
    case U'S': directive.conversion = Conversion::kText; break;
    case U'%': directive.conversion = Conversion::kPercent; break;
    default: return directive;
  }
  if (directive.conversion == Conversion::kChar || directive.conversion == Conversion::kText) {
    // The lower-case letter is the format's own width, the upper-case the other;
    // h and l name the width outright.
    bool own_width = type == U'c' || type == U's';
    if (directive.length == Length::k64) directive.conversion = Conversion::kUnknown;
    directive.wide_argument = directive.length == Length::kShort  ? false
                              : directive.length == Length::kLong ? true
                                                                  : own_width == kWideFormat;
  }
  return directive;
}

// ---- Arguments ----

// The kinds of C++ argument the front end takes. Text given as a pointer is
// zero-terminated; text given as an array is read up to its extent at most; a
// string or view is taken whole.
enum class ArgClass : std::uint8_t {
  kSmallInteger,  // integers and enums of at most 32 bits
  kLargeInteger,  // 64-bit integers
  kPointer,
  kNull,  // nullptr: a null pointer or a null string
  kNarrowPointer,
  kWidePointer,
  kNarrowString,
  kWideString,
};

constexpr bool Accepts(Need need, ArgClass type) {
  switch (need) {
    case Need::kInt32: return type == ArgClass::kSmallInteger;
    case Need::kInt64: return type == ArgClass::kSmallInteger || type == ArgClass::kLargeInteger;
    case Need::kPointer:
      return type == ArgClass::kPointer || type == ArgClass::kNull || type == ArgClass::kNarrowPointer ||
             type == ArgClass::kWidePointer;
    case Need::kNarrowText:
      return type == ArgClass::kNarrowPointer || type == ArgClass::kNarrowString || type == ArgClass::kNull;
    case Need::kWideText:
      return type == ArgClass::kWidePointer || type == ArgClass::kWideString || type == ArgClass::kNull;
  }
  return false;
}

template <class T>
inline constexpr bool kUnsupportedArgument = false;

template <class T>
constexpr ArgClass ClassOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, std::nullptr_t>) {
    return ArgClass::kNull;
  } else if constexpr (std::is_same_v<U, wchar_t> ||
                       std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, wchar_t> ||
                       std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, wchar_t>) {
    static_assert(kUnsupportedArgument<U>, "wchar_t is 4 bytes here: wide text is char16_t");
    return ArgClass::kNull;
  } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
    static_assert(sizeof(U) <= 8);
    return sizeof(U) <= 4 ? ArgClass::kSmallInteger : ArgClass::kLargeInteger;
  } else if constexpr (std::is_array_v<U>) {
    using E = std::remove_cv_t<std::remove_extent_t<U>>;
    static_assert(std::is_same_v<E, char> || std::is_same_v<E, char16_t>,
                  "only char and char16_t arrays format, as text");
    return std::is_same_v<E, char> ? ArgClass::kNarrowString : ArgClass::kWideString;
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_same_v<P, char>)
      return ArgClass::kNarrowPointer;
    else if constexpr (std::is_same_v<P, char16_t>)
      return ArgClass::kWidePointer;
    else
      return ArgClass::kPointer;
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return ArgClass::kNarrowString;
  } else if constexpr (std::is_convertible_v<const U&, std::u16string_view>) {
    return ArgClass::kWideString;
  } else {
    static_assert(kUnsupportedArgument<U>, "this type cannot be formatted (no floating point, no objects)");
    return ArgClass::kNull;
  }
}

// One argument as the engine reads it.
struct FormatArg {
  ArgClass type = ArgClass::kNull;
  std::uint64_t integer = 0;      // integers, sign-extended from their own width
  const void* pointer = nullptr;  // pointers and text
  std::size_t length = SIZE_MAX;  // text: at most this many units
  bool stops_at_zero = true;      // text: ends at a terminator within `length`
};

template <class T>
FormatArg MakeArg(const T& value) {
  using U = std::remove_cvref_t<T>;
  constexpr ArgClass type = ClassOf<U>();
  FormatArg arg;
  arg.type = type;
  if constexpr (type == ArgClass::kSmallInteger || type == ArgClass::kLargeInteger) {
    if constexpr (std::is_enum_v<U>) {
      arg.integer = static_cast<std::uint64_t>(static_cast<std::underlying_type_t<U>>(value));
    } else {
      arg.integer = static_cast<std::uint64_t>(value);
    }
  } else if constexpr (type == ArgClass::kNull) {
    arg.pointer = nullptr;
  } else if constexpr (std::is_array_v<U>) {
    arg.pointer = value;
    arg.length = std::extent_v<U>;
  } else if constexpr (std::is_pointer_v<U>) {
    arg.pointer = const_cast<const void*>(reinterpret_cast<const volatile void*>(value));
  } else {
    using View = std::conditional_t<type == ArgClass::kNarrowString, std::string_view, std::u16string_view>;
    View view(value);
    arg.pointer = view.data();
    arg.length = view.size();
    arg.stops_at_zero = false;
  }
  return arg;
}

// Where the engine takes its arguments from, one conversion need at a time.
class ArgumentSource {
 public:
  virtual ~ArgumentSource() = default;
  // The next argument read as `need`; nullopt when none of that kind is next.
  virtual std::optional<FormatArg> Next(Need need) = 0;
};

// The typed arguments of the C++ front end. A mismatched argument is still
// consumed, so that the conversions after it meet their own arguments.
class ArgumentList final : public ArgumentSource {
 public:
  explicit ArgumentList(std::span<const FormatArg> args) : args_(args) {}
  std::optional<FormatArg> Next(Need need) override {
    if (next_ >= args_.size()) return std::nullopt;
    const FormatArg& arg = args_[next_++];
    if (!Accepts(need, arg.type)) return std::nullopt;
    return arg;
  }

 private:
  std::span<const FormatArg> args_;
  std::size_t next_ = 0;
};

// True when every conversion of `format` is known and meets an argument of its
// kind, and every argument is used.
template <class Char>
constexpr bool FormatMatches(std::basic_string_view<Char> format, std::span<const ArgClass> args) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != Char('%')) {
      ++i;
      continue;
    }
    Directive directive = ParseDirective(format.substr(i));
    if (directive.conversion == Conversion::kUnknown) return false;
    Needs needs = NeedsOf(directive);
    for (int k = 0; k < needs.count; ++k) {
      if (next >= args.size() || !Accepts(needs.items[k], args[next++])) return false;
    }
    i += directive.size;
  }
  return next == args.size();
}

// Not constexpr: reaching it while a format is checked at compile time is the error.
inline void FormatDoesNotMatchArguments() {}

template <class Char>
struct RuntimeFormatText {
  std::basic_string_view<Char> text;
};

// A format checked at compile time against the argument types, or a run-time
// format (RuntimeFormat) checked as it is used.
template <class Char, class... Args>
class BasicFormatString {
 public:
  template <class S>
  requires std::is_convertible_v<const S&, std::basic_string_view<Char>>
  consteval BasicFormatString(const S& text) : text_(text) {
    constexpr std::array<ArgClass, sizeof...(Args)> kClasses{ClassOf<Args>()...};
    if (!FormatMatches<Char>(text_, kClasses)) FormatDoesNotMatchArguments();
  }
  BasicFormatString(RuntimeFormatText<Char> runtime) : text_(runtime.text) {}

  constexpr std::basic_string_view<Char> get() const { return text_; }

 private:
  std::basic_string_view<Char> text_;
};

// The engine. An empty buffer counts; otherwise the output is always terminated.
FormatResult FormatToBuffer(std::span<char16_t> buffer, std::u16string_view format, ArgumentSource& args);
FormatResult FormatToBuffer(std::span<char> buffer, std::string_view format, ArgumentSource& args);
std::u16string FormatToString(std::u16string_view format, ArgumentSource& args);
std::string FormatToString(std::string_view format, ArgumentSource& args);

}  // namespace format_internal

// ---- The C++ front end ----
//
//   std::u16string name = FormatWide(u"%s-%04d", prefix, number);
//   FormatResult r = FormatWideTo(record.szName, u"%hs", ansi_name);
//
// A literal format is checked at compile time: each conversion must meet an
// argument of its kind (an integer of at most 32 bits for %d without ll/I64, any
// integer with it; char text for narrow strings, char16_t text for wide ones;
// any pointer or nullptr for %p) and no argument may be left over. A format that
// is only known at run time (a resource text) goes through RuntimeFormat.

template <class... Args>
using WideFormatString = format_internal::BasicFormatString<char16_t, std::type_identity_t<Args>...>;
template <class... Args>
using AnsiFormatString = format_internal::BasicFormatString<char, std::type_identity_t<Args>...>;

inline format_internal::RuntimeFormatText<char16_t> RuntimeFormat(std::u16string_view format) { return {format}; }
inline format_internal::RuntimeFormatText<char> RuntimeFormat(std::string_view format) { return {format}; }

template <class... Args>
std::u16string FormatWide(WideFormatString<Args...> format, const Args&... args) {
  const std::array<format_internal::FormatArg, sizeof...(Args)> packed{format_internal::MakeArg(args)...};
  format_internal::ArgumentList list(packed);
  return format_internal::FormatToString(format.get(), list);
}

template <class... Args>
std::string FormatAnsi(AnsiFormatString<Args...> format, const Args&... args) {
  const std::array<format_internal::FormatArg, sizeof...(Args)> packed{format_internal::MakeArg(args)...};
  format_internal::ArgumentList list(packed);
  return format_internal::FormatToString(format.get(), list);
}

// Into a fixed buffer (its size in characters, terminator included); an empty
// buffer only counts.
template <class... Args>
FormatResult FormatWideTo(std::span<char16_t> buffer, WideFormatString<Args...> format, const Args&... args) {
  const std::array<format_internal::FormatArg, sizeof...(Args)> packed{format_internal::MakeArg(args)...};
  format_internal::ArgumentList list(packed);
  return format_internal::FormatToBuffer(buffer, format.get(), list);
}

template <class... Args>
FormatResult FormatAnsiTo(std::span<char> buffer, AnsiFormatString<Args...> format, const Args&... args) {
  const std::array<format_internal::FormatArg, sizeof...(Args)> packed{format_internal::MakeArg(args)...};
  format_internal::ArgumentList list(packed);
  return format_internal::FormatToBuffer(buffer, format.get(), list);
}

}  // namespace platform
