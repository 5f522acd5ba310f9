// Header fields of a request or an answer: parsing the lines a caller adds,
// finding a field by name, and the CR LF text of a header block.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::inet {

struct HeaderField {
  std::string name;
  std::string value;  // without the blanks around it
};

using HeaderFields = std::vector<HeaderField>;

// ParseRequestHeaderLines splits "Name: value" lines (ended by CR LF or LF,
// the last one maybe unended; empty lines skipped). nullopt when a line has
// no colon, its name is no HTTP token (RFC 9110 5.6.2), its value holds a
// control character other than a tab, or it names a header the layer
// frames itself (Content-Length, Transfer-Encoding).
std::optional<HeaderFields> ParseRequestHeaderLines(std::string_view text);

// `text` without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// True when `a` and `b` are the same header name (ASCII, without regard to case).
bool SameHeaderName(std::string_view a, std::string_view b);

// The `index`-th field named `name` (0: the first); null when there is none.
const HeaderField* FindHeader(const HeaderFields& fields, std::string_view name, std::size_t index = 0);

// "Name: value\r\n" for each field.
std::string HeaderBlockText(const HeaderFields& fields);

}  // namespace platform::inet
