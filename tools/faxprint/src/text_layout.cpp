// Text into pages of character cells: characters into cells first (tabs
// expanded, control characters blanked, surrogate pairs kept whole), then
// each source line wrapped into rows and the rows onto pages.
#include "text_layout.h"

#include <algorithm>

namespace faxprint {
namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kFormFeed = u'\f';
constexpr char16_t kTab = u'\t';
constexpr char32_t kReplacement = U'\uFFFD';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// C0 (the breaks and the tab are taken before), DEL and C1 print as blanks.
bool IsControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

// A line's cells: one code point each (four bytes, whatever the text), so
// that a long line costs little more than its text.
using Cells = std::u32string;
constexpr char32_t kBlankCell = U' ';

void AppendUtf16(char32_t code_point, std::u16string& text) {
  if (code_point < 0x10000) {
    text += static_cast<char16_t>(code_point);
  } else {
    code_point -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (code_point >> 10));
    text += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
  }
}

class PageWriter {
 public:
  PageWriter(TextGrid grid) : grid_(grid) { pages_.emplace_back(); }

  // One source line's cells, wrapped into rows.
  void WriteLine(const Cells& cells) {
    std::size_t start = 0;
    while (cells.size() - start > grid_.columns) {
      std::size_t end = start + grid_.columns;  // the first cell that does not fit
      std::size_t next = end;
      if (cells[end] == kBlankCell) {
        next = end + 1;
      } else {
        // Break after the last blank of the row, when there is one past its start.
        for (std::size_t at = end - 1; at > start; --at) {
          if (cells[at] == kBlankCell) {
            end = at;
            next = at + 1;
            break;
          }
        }
      }
      WriteRow(cells, start, end);
      start = next;
    }
    WriteRow(cells, start, cells.size());
  }

  // A form feed: the next row starts a new page. A form feed that nothing
  // follows starts none, two in a row leave a blank page.
  void FeedPage() {
    if (page_pending_) pages_.emplace_back();
    page_pending_ = true;
    row_ = 0;
  }

  std::vector<TextPage> Finish() { return std::move(pages_); }

 private:
  void WriteRow(const Cells& cells, std::size_t start, std::size_t end) {
    if (page_pending_ || row_ == grid_.rows) {
      pages_.emplace_back();
      page_pending_ = false;
      row_ = 0;
    }
    while (end > start && cells[end - 1] == kBlankCell) --end;
    if (end > start) {
      TextLine line{row_, {}};
      for (std::size_t i = start; i < end; ++i) AppendUtf16(cells[i], line.text);
      pages_.back().lines.push_back(std::move(line));
    }
    ++row_;
  }

  TextGrid grid_;
  std::vector<TextPage> pages_;
  std::size_t row_ = 0;
  bool page_pending_ = false;
};

}  // namespace

std::vector<TextPage> LayOutText(std::u16string_view text, TextGrid grid) {
  grid.columns = std::max<std::size_t>(grid.columns, 1);
  grid.rows = std::max<std::size_t>(grid.rows, 1);
  PageWriter writer(grid);
  Cells cells;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == kLineFeed || unit == kCarriageReturn || unit == kFormFeed) {
      if (unit == kCarriageReturn && i + 1 < text.size() && text[i + 1] == kLineFeed) ++i;
      writer.WriteLine(cells);
      cells.clear();
      if (unit == kFormFeed) writer.FeedPage();
    } else if (unit == kTab) {
      do {
        cells += kBlankCell;
      } while (cells.size() % kTabColumns != 0);
    } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cells += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      cells += kReplacement;
    } else {
      cells += IsControl(unit) ? kBlankCell : static_cast<char32_t>(unit);
    }
  }
  // The text after the last break; nothing when the text ends with one.
  if (!cells.empty()) writer.WriteLine(cells);
  return writer.Finish();
}

}  // namespace faxprint
