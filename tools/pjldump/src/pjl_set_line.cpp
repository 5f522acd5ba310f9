// SetLineValue: the key and value of a `@PJL SET KEY = value` line.
//
//   @PJL <blanks> SET <blanks> KEY [blanks] = [blanks] value [blanks]
//
// Blanks are spaces and tabs. The key is compared as written; the value keeps
// its quotes and inner blanks, only its trailing blanks are dropped.
#include <string_view>

#include "pjldump/pjl_parser.h"

namespace pjldump {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && IsBlank(text[n])) ++n;
  text.remove_prefix(n);
  return n;
}

bool ConsumeWord(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

std::optional<std::string_view> SetLineValue(std::string_view line, std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::string_view rest = line;
  if (!ConsumeWord(rest, "@PJL") || SkipBlanks(rest) == 0) return std::nullopt;
  if (!ConsumeWord(rest, "SET") || SkipBlanks(rest) == 0) return std::nullopt;
  if (!ConsumeWord(rest, key)) return std::nullopt;
  SkipBlanks(rest);
  if (!ConsumeWord(rest, "=")) return std::nullopt;
  SkipBlanks(rest);
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  return rest;
}

}  // namespace pjldump
