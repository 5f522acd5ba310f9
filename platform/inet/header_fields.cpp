// Header field parsing and lookup.
#include "header_fields.h"

#include <algorithm>
#include <array>

namespace platform::inet {
namespace {

// tchar of RFC 9110 5.6.2.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  return kSpecials.find(c) != std::string_view::npos;
}

bool IsFieldValueChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
}

// The layer writes these from the body it sends; a caller's value could
// only contradict it.
constexpr std::array<std::string_view, 2> kFramingHeaders = {"Content-Length", "Transfer-Encoding"};

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::optional<HeaderFields> ParseRequestHeaderLines(std::string_view text) {
  HeaderFields fields;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;

    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return std::nullopt;
    if (!std::all_of(value.begin(), value.end(), IsFieldValueChar)) return std::nullopt;
    for (auto framing : kFramingHeaders) {
      if (SameHeaderName(name, framing)) return std::nullopt;
    }
    fields.push_back({std::string(name), std::string(value)});
  }
  return fields;
}

const HeaderField* FindHeader(const HeaderFields& fields, std::string_view name, std::size_t index) {
  for (const auto& field : fields) {
    if (!SameHeaderName(field.name, name)) continue;
    if (index == 0) return &field;
    --index;
  }
  return nullptr;
}

std::string HeaderBlockText(const HeaderFields& fields) {
  std::string text;
  for (const auto& field : fields) text += field.name + ": " + field.value + "\r\n";
  return text;
}

}  // namespace platform::inet
