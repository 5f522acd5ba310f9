// The words the library prints: fault descriptions and page kind names.
#include <string>
#include <string_view>

#include "pjldump/pjl_parser.h"

namespace pjldump {
namespace {

struct FaultText {
  ParseFault fault;
  std::string_view text;
};
constexpr FaultText kFaultTexts[] = {
    {ParseFault::kMissingUel, "stream does not start with the universal exit sequence"},
    {ParseFault::kLineNotPjl, "line does not start with @PJL"},
    {ParseFault::kLineWithoutCrLf, "line does not end with CR LF"},
    {ParseFault::kLineTooLong, "line longer than 65536 bytes"},
    {ParseFault::kBadGdiLength, "GDILENGTH is not a decimal number"},
    {ParseFault::kMissingPageMarker, "GDILENGTH is not followed by TIFDATA[ or PICDATA["},
    {ParseFault::kMarkerWithoutLength, "page data without a GDILENGTH line before it"},
    {ParseFault::kGdiLengthPastEnd, "GDILENGTH is larger than the bytes that remain"},
    {ParseFault::kPageNotClosed, "page data is not followed by ]\\r\\n"},
    {ParseFault::kMissingEndOfJob, "stream does not end with @PJL EOJ and the universal exit sequence"},
    {ParseFault::kBytesAfterEnd, "bytes after the closing universal exit sequence"},
    {ParseFault::kOutOfMemory, "not enough memory for the job"},
};
static_assert(kMaxLineBytes == 65536, "the fault text names the line limit");

struct KindName {
  PageKind kind;
  std::string_view name;
};
constexpr KindName kKindNames[] = {
    {PageKind::kTifData, "TIFDATA"},
    {PageKind::kPicData, "PICDATA"},
    {PageKind::kRawTiff, "TIFF body"},
};

}  // namespace

std::string DescribeParseError(const ParseError& error) {
  std::string_view text = "malformed stream";
  for (const auto& entry : kFaultTexts) {
    if (entry.fault == error.fault) text = entry.text;
  }
  return "offset " + std::to_string(error.offset) + ": " + std::string(text);
}

std::string_view PageKindName(PageKind kind) {
  for (const auto& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "page";
}

}  // namespace pjldump
