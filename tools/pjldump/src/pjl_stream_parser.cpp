// ParseJobStream: the framing of a PJL job stream, checked as it is read.
//
// The parser is a loop over "what comes next where a line is expected":
//
//   UEL            -> the end: the last line must be @PJL EOJ, nothing may follow
//   "II*\0"/"MM\0*" -> a raw TIFF body running up to "@PJL EOJ\r\n" + UEL
//   TIFDATA[ ...   -> a page marker without its GDILENGTH line: a fault
//   anything else  -> a line "@PJL ...\r\n"; a GDILENGTH line pulls in its block
//
// NB: a block is length-driven. Its n bytes are taken whatever they hold, so
// "]\r\n@PJL" inside page data is data; only the bytes right after them must
// be "]\r\n".
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "pjldump/pjl_parser.h"
#include "stream_cursor.h"

namespace pjldump {
namespace {

using internal::StreamCursor;

constexpr std::string_view kUel = "\x1B%-12345X";
constexpr std::string_view kPageClose = "]\r\n";
constexpr std::string_view kEndOfJob = "@PJL EOJ";
constexpr std::string_view kPjlPrefix = "@PJL";
constexpr std::string_view kGdiLengthKey = "GDILENGTH";
// What closes a raw TIFF body: the end-of-job line and the UEL, at the very end.
constexpr std::string_view kRawBodyTail = "@PJL EOJ\r\n\x1B%-12345X";

struct PageMarker {
  std::string_view token;
  PageKind kind;
};
constexpr PageMarker kPageMarkers[] = {
    {"TIFDATA[", PageKind::kTifData},
    {"PICDATA[", PageKind::kPicData},
};

// The first four bytes of a TIFF file, little- and big-endian.
constexpr std::string_view kTiffSignatures[] = {
    std::string_view("II*\0", 4),
    std::string_view("MM\0*", 4),
};

// The SET lines that make up the page settings a block is decoded with.
struct SettingKey {
  std::string_view key;
  std::optional<std::uint32_t> PageSettings::*field;
};
constexpr SettingKey kSettingKeys[] = {
    {"PAPERWIDTH", &PageSettings::width_px},
    {"PAPERLENGTH", &PageSettings::height_px},
    {"RESOLUTION", &PageSettings::resolution_dpi},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A decimal number's value, saturated at the type's maximum.
template <typename Unsigned>
Unsigned SaturatedDecimal(std::string_view digits) {
  Unsigned value = 0;
  auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  return status == std::errc::result_out_of_range ? std::numeric_limits<Unsigned>::max() : value;
}

std::optional<std::uint32_t> SettingValue(std::string_view value) {
  if (!IsDecimal(value)) return std::nullopt;
  const std::uint64_t wide = SaturatedDecimal<std::uint64_t>(value);
  if (wide > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(wide);
}

bool IsEndOfJobLine(std::string_view text) {
  return text.starts_with(kEndOfJob) && (text.size() == kEndOfJob.size() || IsBlank(text[kEndOfJob.size()]));
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class JobStreamParser {
 public:
  explicit JobStreamParser(std::span<const std::uint8_t> stream) : cursor_(stream) {}

  Result<ParsedJob, ParseError> Run() {
    // A TIFF-file job sends its TIFF file first and only its end through the
    // PJL stream, so it may start with the TIFF body itself.
    if (LooksAtTiffSignature()) return ReadRawTiffBody();
    if (!cursor_.Consume(kUel)) return Fault(ParseFault::kMissingUel, 0);
    for (;;) {
      if (cursor_.at_end()) return Fault(ParseFault::kMissingEndOfJob, cursor_.offset());
      if (cursor_.LooksAt(kUel)) return Close();
      if (LooksAtTiffSignature()) return ReadRawTiffBody();
      if (LooksAtPageMarker()) return Fault(ParseFault::kMarkerWithoutLength, cursor_.offset());

      auto line = ReadLine();
      if (!line.ok()) return Result<ParsedJob, ParseError>::Failure(line.error);
      ApplySetting(line.value->text);
      // The value is copied out: the line moves into the job before its block is read.
      std::optional<std::string> length;
      if (auto value = SetLineValue(line.value->text, kGdiLengthKey)) length.emplace(*value);
      const std::size_t line_offset = line.value->offset;
      job_.items.emplace_back(std::move(*line.value));
      if (length) {
        if (auto fault = ReadPageBlock(line_offset, *length)) return Result<ParsedJob, ParseError>::Failure(*fault);
      }
    }
  }

 private:
  static Result<ParsedJob, ParseError> Fault(ParseFault fault, std::size_t offset) {
    return Result<ParsedJob, ParseError>::Failure(ParseError{fault, offset});
  }

  bool LooksAtTiffSignature() {
    for (auto signature : kTiffSignatures) {
      if (cursor_.LooksAt(signature)) return true;
    }
    return false;
  }
  bool LooksAtPageMarker() {
    for (const auto& marker : kPageMarkers) {
      if (cursor_.LooksAt(marker.token)) return true;
    }
    return false;
  }

  // Reads one "@PJL ...\r\n" line. The search for its LF is bounded by the
  // line limit, so a stream without line ends costs at most that much.
  Result<PjlLine, ParseError> ReadLine() {
    const std::size_t start = cursor_.offset();
    auto fail = [](ParseFault fault, std::size_t at) { return Result<PjlLine, ParseError>::Failure({fault, at}); };

    const std::string_view head = AsText(cursor_.Peek(kPjlPrefix.size()));
    if (!kPjlPrefix.starts_with(head)) return fail(ParseFault::kLineNotPjl, start);

    const std::string_view window = AsText(cursor_.Peek(kMaxLineBytes + 2));
    const std::size_t lf = window.find('\n');
    if (lf == std::string_view::npos) {
      const bool too_long = window.size() == kMaxLineBytes + 2;
      return fail(too_long ? ParseFault::kLineTooLong : ParseFault::kLineWithoutCrLf, start);
    }
    if (lf == 0 || window[lf - 1] != '\r') return fail(ParseFault::kLineWithoutCrLf, start + lf);

    const std::string_view text = window.substr(0, lf - 1);
    if (!text.starts_with(kPjlPrefix)) return fail(ParseFault::kLineNotPjl, start);
    // "@PJLX" is not a PJL command: the prefix stands alone or before a blank.
    if (text.size() > kPjlPrefix.size() && !IsBlank(text[kPjlPrefix.size()])) {
      return fail(ParseFault::kLineNotPjl, start);
    }
    cursor_.Take(lf + 1);
    return Result<PjlLine, ParseError>::Success(PjlLine{start, std::string(text)});
  }

  void ApplySetting(std::string_view text) {
    for (const auto& setting : kSettingKeys) {
      if (auto value = SetLineValue(text, setting.key)) settings_.*setting.field = SettingValue(*value);
    }
  }

  // The block after a GDILENGTH line: marker, exactly n bytes, "]\r\n".
  std::optional<ParseError> ReadPageBlock(std::size_t line_offset, std::string_view length_text) {
    if (!IsDecimal(length_text)) return ParseError{ParseFault::kBadGdiLength, line_offset};
    const std::uint64_t length = SaturatedDecimal<std::uint64_t>(length_text);

    const PageMarker* marker = nullptr;
    for (const auto& candidate : kPageMarkers) {
      if (cursor_.Consume(candidate.token)) {
        marker = &candidate;
        break;
      }
    }
    if (!marker) return ParseError{ParseFault::kMissingPageMarker, cursor_.offset()};
    if (length > cursor_.remaining()) return ParseError{ParseFault::kGdiLengthPastEnd, line_offset};

    PageBlock page;
    page.kind = marker->kind;
    page.data_offset = cursor_.offset();
    page.data = cursor_.Take(static_cast<std::size_t>(length));
    page.settings = settings_;
    if (!cursor_.Consume(kPageClose)) return ParseError{ParseFault::kPageNotClosed, cursor_.offset()};
    job_.items.emplace_back(std::move(page));
    return std::nullopt;
  }

  // A TIFF-file job's body has no length of its own: it is everything up to
  // the end-of-job line and the UEL that close the stream.
  Result<ParsedJob, ParseError> ReadRawTiffBody() {
    const std::size_t start = cursor_.offset();
    const std::size_t rest = cursor_.remaining();
    const std::string_view all = AsText(cursor_.Peek(rest));
    if (rest < kRawBodyTail.size() || !all.ends_with(kRawBodyTail)) {
      return Fault(ParseFault::kMissingEndOfJob, start + rest);
    }
    const std::size_t body_size = rest - kRawBodyTail.size();

    PageBlock page;
    page.kind = PageKind::kRawTiff;
    page.data_offset = start;
    page.data = cursor_.Take(body_size);
    page.settings = settings_;
    job_.items.emplace_back(std::move(page));
    job_.items.emplace_back(PjlLine{cursor_.offset(), std::string(kEndOfJob)});
    cursor_.Take(kRawBodyTail.size());
    return Result<ParsedJob, ParseError>::Success(std::move(job_));
  }

  // At the closing UEL: it must follow the end-of-job line and end the stream.
  Result<ParsedJob, ParseError> Close() {
    const std::size_t at = cursor_.offset();
    const auto* last = job_.items.empty() ? nullptr : std::get_if<PjlLine>(&job_.items.back());
    if (!last || !IsEndOfJobLine(last->text)) return Fault(ParseFault::kMissingEndOfJob, at);
    cursor_.Consume(kUel);
    if (!cursor_.at_end()) return Fault(ParseFault::kBytesAfterEnd, cursor_.offset());
    return Result<ParsedJob, ParseError>::Success(std::move(job_));
  }

  StreamCursor cursor_;
  ParsedJob job_;
  PageSettings settings_;
};

}  // namespace

Result<ParsedJob, ParseError> ParseJobStream(std::span<const std::uint8_t> stream) {
  try {
    return JobStreamParser(stream).Run();
  } catch (const std::bad_alloc&) {
    // Millions of tiny lines can outgrow memory: an unusable stream, not a crash.
    return Result<ParsedJob, ParseError>::Failure(ParseError{ParseFault::kOutOfMemory, 0});
  }
}

}  // namespace pjldump
