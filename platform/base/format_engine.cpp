// The formatting engine behind wsprintf, the C runtime's bounded printf forms
// and the C++ front end: parses each conversion (ParseDirective, shared with the
// compile-time check), takes its arguments from an ArgumentSource and writes to a
// Sink, which bounds, cuts and counts.
#include <algorithm>
#include <cstring>

#include "platform/base/code_page.h"
#include "platform/base/format.h"
#include "platform/base/wide_string.h"

namespace platform::format_internal {
namespace {

// The ANSI code page, read from the machine settings at most once per call and
// only when a conversion or a cut needs it.
class LazyCodePage {
 public:
  UINT get() {
    if (!known_) {
      value_ = GetACP();
      known_ = true;
    }
    return value_;
  }

 private:
  UINT value_ = 0;
  bool known_ = false;
};

std::size_t FitPrefix(std::u16string_view text, std::size_t max, LazyCodePage&) { return FitWidePrefix(text, max); }
std::size_t FitPrefix(std::string_view text, std::size_t max, LazyCodePage& acp) {
  return FitAnsiPrefix(text, max, acp.get());
}

template <class Char>
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Append(std::basic_string_view<Char> piece) = 0;

  void Fill(Char c, std::size_t count) {
    Char block[64];
    std::fill(std::begin(block), std::end(block), c);
    while (count > 0) {
      std::size_t n = std::min(count, std::size(block));
      Append({block, n});
      count -= n;
    }
  }
};

// A caller's buffer of fixed capacity, terminator included; an empty one only
// counts. Once a piece has been cut nothing more is written (a later, shorter
// piece would otherwise leave a hole), but everything is still counted.
template <class Char>
class BufferSink final : public Sink<Char> {
 public:
  BufferSink(std::span<Char> buffer, LazyCodePage& acp) : buffer_(buffer), acp_(acp) {}

  void Append(std::basic_string_view<Char> piece) override {
    needed_ += piece.size();
    if (buffer_.empty() || cut_) return;
    std::size_t room = buffer_.size() - 1 - written_;
    std::size_t n = piece.size();
    if (n > room) {
      n = FitPrefix(piece, room, acp_);
      cut_ = true;
    }
    std::copy_n(piece.data(), n, buffer_.data() + written_);
    written_ += n;
  }

  FormatResult Finish() {
    if (buffer_.empty()) return {0, needed_, false};
    buffer_[written_] = 0;
    return {written_, needed_, cut_};
  }

 private:
  std::span<Char> buffer_;
  LazyCodePage& acp_;
  std::size_t written_ = 0;
  std::size_t needed_ = 0;
  bool cut_ = false;
};

template <class Char>
class StringSink final : public Sink<Char> {
 public:
  void Append(std::basic_string_view<Char> piece) override { text_.append(piece); }
  std::basic_string<Char> Take() { return std::move(text_); }

 private:
  std::basic_string<Char> text_;
};

template <class Char>
constexpr std::basic_string_view<Char> kNullText;
template <>
constexpr std::basic_string_view<char> kNullText<char> = "(null)";
template <>
constexpr std::basic_string_view<char16_t> kNullText<char16_t> = u"(null)";

// Text of either width in the output's width, through the ANSI code page.
std::u16string ToOutput(std::u16string_view text, char16_t, LazyCodePage&) { return std::u16string(text); }
std::u16string ToOutput(std::string_view text, char16_t, LazyCodePage& acp) {
  return AnsiToWide(text, acp.get()).value_or(std::u16string());
}
std::string ToOutput(std::string_view text, char, LazyCodePage&) { return std::string(text); }
std::string ToOutput(std::u16string_view text, char, LazyCodePage& acp) {
  return WideToAnsi(text, acp.get()).value_or(std::string());
}

// The text of a %s argument, bounded by its own length, by a terminator where it
// has one, and by the precision; never read past any of these.
template <class SourceChar>
std::basic_string_view<SourceChar> SourceText(const FormatArg& arg, int precision) {
  if (!arg.pointer) return kNullText<SourceChar>;
  const auto* text = static_cast<const SourceChar*>(arg.pointer);
  std::size_t max = arg.length;
  if (precision >= 0) max = std::min(max, static_cast<std::size_t>(precision));
  std::size_t n = 0;
  if (arg.stops_at_zero) {
    while (n < max && text[n] != 0) ++n;
  } else {
    n = max;
  }
  return {text, n};
}

template <class Char>
class Formatter {
 public:
  Formatter(ArgumentSource& args, Sink<Char>& sink, LazyCodePage& acp) : args_(args), sink_(sink), acp_(acp) {}

  void Run(std::basic_string_view<Char> format) {
    for (std::size_t i = 0; i < format.size();) {
      std::size_t percent = format.find(Char('%'), i);
      if (percent == format.npos) {
        sink_.Append(format.substr(i));
        return;
      }
      sink_.Append(format.substr(i, percent - i));
      Directive directive = ParseDirective(format.substr(percent));
      Convert(directive, format.substr(percent, directive.size));
      i = percent + directive.size;
    }
  }

 private:
  using View = std::basic_string_view<Char>;

  struct Field {
    int width = 0;
    int precision = -1;
    bool left = false;
  };

  void Convert(const Directive& directive, View written) {
    if (directive.conversion == Conversion::kPercent) return sink_.Append(View(written.substr(written.size() - 1)));
    if (directive.conversion == Conversion::kUnknown) return sink_.Append(written);

    Field field{directive.width, directive.precision, directive.left};
    Needs needs = NeedsOf(directive);
    int taken = 0;
    if (directive.width_from_argument) {
      auto width = args_.Next(needs.items[taken++]);
      if (!width) return sink_.Append(written);
      auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(width->integer));
      if (value < 0) field.left = true;
      field.width = value < 0 ? (value < -kMaxField ? kMaxField : -value) : std::min(value, kMaxField);
    }
    if (directive.precision_from_argument) {
      auto precision = args_.Next(needs.items[taken++]);
      if (!precision) return sink_.Append(written);
      auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(precision->integer));
      field.precision = value < 0 ? -1 : std::min(value, kMaxField);
    }
    auto arg = args_.Next(needs.items[taken]);
    if (!arg) return sink_.Append(written);

    switch (directive.conversion) {
      case Conversion::kSigned:
      case Conversion::kUnsigned: return Integer(directive, field, arg->integer);
      case Conversion::kPointer: return Pointer(field, arg->pointer);
      case Conversion::kChar: return Character(directive, field, arg->integer);
      case Conversion::kText: return Text(directive, field, *arg);
      default: return;
    }
  }

  // Right-justified (the default) or left-justified `body` in the field's width.
  template <class Body>
  void Justify(const Field& field, std::size_t length, Char pad, Body body) {
    std::size_t width = static_cast<std::size_t>(field.width);
    std::size_t fill = width > length ? width - length : 0;
    if (!field.left) sink_.Fill(pad, fill);
    body();
    if (field.left) sink_.Fill(Char(' '), fill);
  }

  void Integer(const Directive& directive, const Field& field, std::uint64_t raw) {
    // The argument's value at the width the length modifier names.
    bool is_signed = directive.conversion == Conversion::kSigned;
    bool negative = false;
    std::uint64_t magnitude = 0;
    std::int64_t value = 0;
    switch (directive.length) {
      case Length::kShort: value = is_signed ? std::int16_t(raw) : std::int64_t(std::uint16_t(raw)); break;
      case Length::kDefault:
      case Length::kLong: value = is_signed ? std::int32_t(raw) : std::int64_t(std::uint32_t(raw)); break;
      case Length::k64: break;
    }
    if (directive.length == Length::k64) {
      negative = is_signed && static_cast<std::int64_t>(raw) < 0;
      magnitude = negative ? 0 - raw : raw;
    } else {
      negative = value < 0;
      magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    }

    char32_t type = directive.type;
    unsigned base = type == U'o' ? 8 : (type == U'x' || type == U'X') ? 16 : 10;
    const char* digit_set = type == U'X' ? "0123456789ABCDEF" : "0123456789abcdef";

    Char digits[24];  // 64 bits in octal is 22 digits
    std::size_t count = 0;
    for (std::uint64_t v = magnitude; v != 0; v /= base) digits[count++] = Char(digit_set[v % base]);
    if (magnitude == 0 && field.precision != 0) digits[count++] = Char('0');
    std::reverse(digits, digits + count);

    Char prefix[2];
    std::size_t prefix_length = 0;
    if (is_signed && negative)
      prefix[prefix_length++] = Char('-');
    else if (is_signed && directive.plus)
      prefix[prefix_length++] = Char('+');
    else if (is_signed && directive.space)
      prefix[prefix_length++] = Char(' ');
    if (directive.alt && base == 16 && magnitude != 0) {
      prefix[prefix_length++] = Char('0');
      prefix[prefix_length++] = Char(type);
    }

    std::size_t zeros = field.precision > 0 && static_cast<std::size_t>(field.precision) > count
                            ? static_cast<std::size_t>(field.precision) - count
                            : 0;
    if (directive.alt && base == 8 && zeros == 0 && (count == 0 || digits[0] != Char('0'))) zeros = 1;
    if (directive.zero && !field.left && field.precision < 0) {
      std::size_t width = static_cast<std::size_t>(field.width);
      if (width > prefix_length + count) zeros = std::max(zeros, width - prefix_length - count);
    }
    Justify(field, prefix_length + zeros + count, Char(' '), [&] {
      sink_.Append({prefix, prefix_length});
      sink_.Fill(Char('0'), zeros);
      sink_.Append({digits, count});
    });
  }

  void Pointer(const Field& field, const void* pointer) {
    constexpr std::size_t kDigits = sizeof(void*) * 2;
    auto value = reinterpret_cast<std::uintptr_t>(pointer);
    Char digits[kDigits];
    for (std::size_t k = kDigits; k-- > 0; value >>= 4) digits[k] = Char("0123456789ABCDEF"[value & 0xF]);
    Justify(field, kDigits, Char(' '), [&] { sink_.Append({digits, kDigits}); });
  }

  void Character(const Directive& directive, const Field& field, std::uint64_t raw) {
    std::basic_string<Char> text;
    if (directive.wide_argument) {
      char16_t unit = static_cast<char16_t>(raw);
      text = ToOutput(std::u16string_view(&unit, 1), Char(), acp_);
    } else {
      char byte = static_cast<char>(raw);
      text = ToOutput(std::string_view(&byte, 1), Char(), acp_);
    }
    Justify(field, text.size(), PadOf(directive, field), [&] { sink_.Append(text); });
  }

  void Text(const Directive& directive, const Field& field, const FormatArg& arg) {
    std::basic_string<Char> text;
    if (directive.wide_argument) {
      std::u16string_view source = SourceText<char16_t>(arg, field.precision);
      text = ToOutput(source.substr(0, FitWidePrefix(source, source.size())), Char(), acp_);
    } else {
      std::string_view source = SourceText<char>(arg, field.precision);
      text = ToOutput(source.substr(0, FitAnsiPrefix(source, source.size(), acp_.get())), Char(), acp_);
    }
    if (field.precision >= 0) text.resize(FitPrefix(View(text), static_cast<std::size_t>(field.precision), acp_));
    Justify(field, text.size(), PadOf(directive, field), [&] { sink_.Append(text); });
  }

  // Characters and strings pad with zeros under '0' too, as the C runtime does.
  static Char PadOf(const Directive& directive, const Field& field) {
    return directive.zero && !field.left ? Char('0') : Char(' ');
  }

  ArgumentSource& args_;
  Sink<Char>& sink_;
  LazyCodePage& acp_;
};

}  // namespace

FormatResult FormatToBuffer(std::span<char16_t> buffer, std::u16string_view format, ArgumentSource& args) {
  LazyCodePage acp;
  BufferSink<char16_t> sink(buffer, acp);
  Formatter<char16_t>(args, sink, acp).Run(format);
  return sink.Finish();
}

FormatResult FormatToBuffer(std::span<char> buffer, std::string_view format, ArgumentSource& args) {
  LazyCodePage acp;
  BufferSink<char> sink(buffer, acp);
  Formatter<char>(args, sink, acp).Run(format);
  return sink.Finish();
}

std::u16string FormatToString(std::u16string_view format, ArgumentSource& args) {
  LazyCodePage acp;
  StringSink<char16_t> sink;
  Formatter<char16_t>(args, sink, acp).Run(format);
  return sink.Take();
}

std::string FormatToString(std::string_view format, ArgumentSource& args) {
  LazyCodePage acp;
  StringSink<char> sink;
  Formatter<char>(args, sink, acp).Run(format);
  return sink.Take();
}

}  // namespace platform::format_internal
