// Text laid out on pages: breaks, wrapping, tabs, blanks for control
// characters, form feeds and full pages, each case a text and the pages it
// must give.
#include <gtest/gtest.h>

#include "text_layout.h"

namespace faxprint {
namespace {

struct Case {
  const char* name;
  std::u16string text;
  TextGrid grid;
  std::vector<TextPage> pages;
};

std::string Show(const std::vector<TextPage>& pages) {
  std::string shown;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    shown += "page " + std::to_string(p + 1) + ":\n";
    for (const auto& line : pages[p].lines) {
      shown += "  " + std::to_string(line.row) + " [";
      for (char16_t unit : line.text) shown += unit < 0x80 ? static_cast<char>(unit) : '?';
      shown += "]\n";
    }
  }
  return shown;
}

TEST(TextLayout, LaysOutLinesAsATextEditorPrints) {
  const TextGrid wide{40, 10};
  const std::vector<Case> cases = {
      {"every kind of line break, blank rows kept as rows", u"one\ntwo\r\nthree\rfour\n\nsix", wide,
       {{{{0, u"one"}, {1, u"two"}, {2, u"three"}, {3, u"four"}, {5, u"six"}}}}},
      {"an empty text is one blank page", u"", wide, {{}}},
      {"a final line break starts no row", u"a\n", wide, {{{{0, u"a"}}}}},
      {"wrapped after the last blank that fits", u"aaaa bbbb cccc", {10, 10},
       {{{{0, u"aaaa bbbb"}, {1, u"cccc"}}}}},
      {"a blank just past the width is the break", u"abcde fgh", {5, 10}, {{{{0, u"abcde"}, {1, u"fgh"}}}}},
      {"a line without blanks is cut at the width", u"abcdefghijkl", {5, 10},
       {{{{0, u"abcde"}, {1, u"fghij"}, {2, u"kl"}}}}},
      {"tabs go to the next multiple of 8 columns", u"a\tb\n12345678\tc\n\tx", wide,
       {{{{0, u"a       b"}, {1, u"12345678        c"}, {2, u"        x"}}}}},
      {"control characters show as blanks, trailing blanks dropped", u"a\x01" u"b\x7F" u"c\x85" u"d\x1B", wide,
       {{{{0, u"a b c d"}}}}},
      {"a form feed starts a new page", u"a\fb", wide, {{{{0, u"a"}}}, {{{0, u"b"}}}}},
      {"a form feed at the end starts none", u"a\n\f", wide, {{{{0, u"a"}}}}},
      {"two form feeds leave a blank page", u"a\f\fb", wide, {{{{0, u"a"}}}, {}, {{{0, u"b"}}}}},
      {"a full page goes on on the next", u"1\n2\n3", {40, 2}, {{{{0, u"1"}, {1, u"2"}}}, {{{0, u"3"}}}}},
      {"exactly a full page is one page", u"1\n2\n", {40, 2}, {{{{0, u"1"}, {1, u"2"}}}}},
      {"wrapped rows go on on the next page", u"abcdefg", {3, 2}, {{{{0, u"abc"}, {1, u"def"}}}, {{{0, u"g"}}}}},
      {"a surrogate pair is one cell and never split", u"\U0001F600\U0001F600x", {2, 10},
       {{{{0, u"\U0001F600\U0001F600"}, {1, u"x"}}}}},
      {"a lone surrogate shows as the replacement character", std::u16string{u'a', char16_t{0xD800}, u'b'}, wide,
       {{{{0, u"a\uFFFDb"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pages = LayOutText(c.text, c.grid);
    EXPECT_EQ(pages, c.pages) << Show(pages);
  }
}

TEST(TextLayout, NoRowIsWiderThanTheGrid) {
  // Long words, runs of blanks and tabs across the wrap point.
  const std::u16string text = u"a\tbb\t\tccc    dddddddddddddddddddddd e\t\t\tf  g" u"\U0001F600\U0001F600\U0001F600";
  for (std::size_t columns : {1u, 2u, 3u, 7u, 8u, 9u, 16u}) {
    SCOPED_TRACE("columns " + std::to_string(columns));
    for (const auto& page : LayOutText(text, {columns, 3})) {
      for (const auto& line : page.lines) {
        std::size_t cells = 0;
        for (char16_t unit : line.text) cells += (unit >= 0xDC00 && unit <= 0xDFFF) ? 0 : 1;
        EXPECT_LE(cells, columns);
        EXPECT_LT(line.row, 3u);
      }
    }
  }
}

}  // namespace
}  // namespace faxprint
