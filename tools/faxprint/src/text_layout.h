// Plain text laid out on pages as a text editor prints it: a monospaced
// face, lines broken where the text breaks them (LF, CR LF or a lone CR),
// long lines wrapped at the page width after their last blank (or at the
// width when a line has none), tabs to the next multiple of 8 columns,
// other control characters shown as blanks, a form feed or a full page
// starting a new page. A pure function of the text and the geometry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace faxprint {

inline constexpr std::size_t kTabColumns = 8;

// The text area in character cells.
struct TextGrid {
  std::size_t columns = 0;  // cells a line holds; at least 1
  std::size_t rows = 0;     // lines a page holds; at least 1
};

// One printed line: its row on the page and its text, trailing blanks
// dropped. Rows with nothing to print are left out.
struct TextLine {
  std::size_t row = 0;
  std::u16string text;
  bool operator==(const TextLine&) const = default;
};

struct TextPage {
  std::vector<TextLine> lines;
  bool operator==(const TextPage&) const = default;
};

// LayOutText answers the pages of `text`: at least one (an empty text
// prints one blank page); a form feed at the very end starts no page. A
// surrogate pair is one cell and is never split.
std::vector<TextPage> LayOutText(std::u16string_view text, TextGrid grid);

}  // namespace faxprint
