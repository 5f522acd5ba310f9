// Splitting a resource text into lines of words and texts (README.md).
#pragma once

#include <string>
#include <vector>

namespace rescomp {

struct Token {
  bool is_text = false;  // a quoted text (its escapes resolved, still UTF-8)
  std::string value;
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// The lines that hold a statement; comments (from "//" outside quotes) and
// blank lines dropped. Throws ScriptError ("where:line: ...") for an
// unterminated text or an unknown escape.
std::vector<Line> SplitResourceText(const std::string& text, const std::string& where);

}  // namespace rescomp
