// Splitting a resource text into lines of words and texts.
#include "script_lexer.h"

#include "resource_script.h"

namespace rescomp {
namespace {

[[noreturn]] void Fail(const std::string& where, int line, const std::string& message) {
  throw ScriptError(where + ":" + std::to_string(line) + ": " + message);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads a quoted text starting after its opening quote; `at` ends after the
// closing one.
std::string ReadText(const std::string& line, std::size_t& at, const std::string& where, int number) {
  std::string text;
  while (at < line.size()) {
    char c = line[at++];
    if (c == '"') return text;
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    if (at >= line.size()) break;
    char escape = line[at++];
    switch (escape) {
      case '"':
      case '\\':
        text.push_back(escape);
        break;
      case 'n':
        text.push_back('\n');
        break;
      case 'r':
        text.push_back('\r');
        break;
      case 't':
        text.push_back('\t');
        break;
      case 'u': {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
          int digit = at < line.size() ? HexDigit(line[at]) : -1;
          if (digit < 0) Fail(where, number, "\\u needs four hexadecimal digits");
          code = code * 16 + static_cast<unsigned>(digit);
          ++at;
        }
        if (code >= 0xD800 && code <= 0xDFFF) Fail(where, number, "\\u names a surrogate");
        AppendUtf8(text, code);
        break;
      }
      default:
        Fail(where, number, std::string("unknown escape \\") + escape);
    }
  }
  Fail(where, number, "a text is not closed");
}

}  // namespace

std::vector<Line> SplitResourceText(const std::string& text, const std::string& where) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (int number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;

    Line parsed{number, {}};
    std::size_t at = 0;
    while (at < line.size()) {
      char c = line[at];
      if (c == ' ' || c == '\t') {
        ++at;
      } else if (c == '/' && at + 1 < line.size() && line[at + 1] == '/') {
        break;
      } else if (c == '"') {
        ++at;
        parsed.tokens.push_back(Token{true, ReadText(line, at, where, number)});
      } else {
        std::size_t word_end = line.find_first_of(" \t\"", at);
        if (word_end == std::string::npos) word_end = line.size();
        parsed.tokens.push_back(Token{false, line.substr(at, word_end - at)});
        at = word_end;
      }
    }
    if (!parsed.tokens.empty()) lines.push_back(std::move(parsed));
    if (end == text.size()) break;
  }
  return lines;
}

}  // namespace rescomp
