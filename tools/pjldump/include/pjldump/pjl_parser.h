// The PJL job stream the driver sends to the device's raw job port, parsed
// into its lines and page blocks.
//
// The stream, byte for byte:
//
//   ESC%-12345X@PJL \r\n                 universal exit sequence (UEL), first line
//   @PJL ...\r\n                          text lines (UTF-8), kept exactly
//   @PJL SET GDILENGTH = n\r\n            a page block:
//   TIFDATA[ <n bytes> ]\r\n                a complete TIFF file (fax page), or
//   PICDATA[ <n bytes> ]\r\n                raw MMR (T.6) of a PAPERWIDTH x PAPERLENGTH page
//   ...
//   @PJL EOJ\r\n ESC%-12345X              end of job, nothing after the UEL
//
// A TIFF-file job instead carries, at the start or where a line is expected, the bytes of a
// whole (multi-page) TIFF file, recognised by its "II*\0" / "MM\0*" header and
// running up to the closing "@PJL EOJ\r\n" + UEL: a raw TIFF body.
//
// The input is untrusted: every framing fault is reported with its byte
// offset, never read past. Page blocks are length-driven: the n bytes after
// the marker are data whatever they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pjldump/result.h"

namespace pjldump {

// The longest line text (without CR LF) the parser accepts.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// One text line: its exact bytes without the closing CR LF.
struct PjlLine {
  std::size_t offset = 0;  // of the '@' in the stream
  std::string text;
};

enum class PageKind {
  kTifData,  // TIFDATA[: a complete TIFF file
  kPicData,  // PICDATA[: raw T.6 data of one page
  kRawTiff,  // a TIFF-file job's body: a whole TIFF file, possibly many pages
};

// The page settings in force at a page block: the last decimal value each
// `@PJL SET` line gave before it, nullopt when none did (or the last one was
// not a decimal number).
struct PageSettings {
  std::optional<std::uint32_t> width_px;        // PAPERWIDTH
  std::optional<std::uint32_t> height_px;       // PAPERLENGTH
  std::optional<std::uint32_t> resolution_dpi;  // RESOLUTION
};

// One page block. `data` views the parsed stream: it is valid while the
// caller's stream buffer lives.
struct PageBlock {
  PageKind kind = PageKind::kTifData;
  std::size_t data_offset = 0;  // of the first data byte in the stream
  std::span<const std::uint8_t> data;
  PageSettings settings;
};

using JobItem = std::variant<PjlLine, PageBlock>;

// A whole job: its lines and page blocks in stream order.
struct ParsedJob {
  std::vector<JobItem> items;

  std::vector<PjlLine> Lines() const;
  std::vector<PageBlock> Pages() const;
};

// The framing faults ParseJobStream tells apart.
enum class ParseFault {
  kMissingUel,            // the stream does not start with ESC%-12345X
  kLineNotPjl,            // a line that does not start with "@PJL"
  kLineWithoutCrLf,       // a line not ended by CR LF (or ended by a bare LF)
  kLineTooLong,           // a line longer than kMaxLineBytes
  kBadGdiLength,          // GDILENGTH is not a decimal number
  kMissingPageMarker,     // GDILENGTH not followed by TIFDATA[ or PICDATA[
  kMarkerWithoutLength,   // TIFDATA[ or PICDATA[ without a GDILENGTH line before it
  kGdiLengthPastEnd,      // GDILENGTH larger than the bytes that remain
  kPageNotClosed,         // page data not followed by "]\r\n"
  kMissingEndOfJob,       // the stream does not end with "@PJL EOJ\r\n" + UEL
  kBytesAfterEnd,         // bytes after the closing UEL
  kOutOfMemory,           // the job's lines do not fit in memory
};

struct ParseError {
  ParseFault fault = ParseFault::kMissingUel;
  std::size_t offset = 0;  // where in the stream the fault was found
};

// "offset 123: line does not end with CR LF"
std::string DescribeParseError(const ParseError& error);

// ParseJobStream reads a whole job stream held in memory.
Result<ParsedJob, ParseError> ParseJobStream(std::span<const std::uint8_t> stream);

// SetLineValue gives the value of a `@PJL SET <key> = <value>` line when its
// key is `key` (compared case-sensitively, as written). Blanks around '=' are
// optional; the value is the rest of the line without its trailing blanks,
// quotes kept. nullopt for any other line.
std::optional<std::string_view> SetLineValue(std::string_view line, std::string_view key);

// FindSetValue gives the value of the last SET line of `key` in the job (the
// one in force at its end); FindSetValues every value in stream order.
std::optional<std::string> FindSetValue(const ParsedJob& job, std::string_view key);
std::vector<std::string> FindSetValues(const ParsedJob& job, std::string_view key);

// EscapeLineText makes a line's bytes printable on one line: well-formed UTF-8
// text stays as it is; a backslash becomes "\\", TAB, CR and LF become "\t",
// "\r", "\n", and every other control or ill-formed byte "\xNN".
std::string EscapeLineText(std::string_view bytes);

// "TIFDATA", "PICDATA" or "TIFF body".
std::string_view PageKindName(PageKind kind);

}  // namespace pjldump
