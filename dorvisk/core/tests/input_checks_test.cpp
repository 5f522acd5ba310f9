/*
 * Table-driven tests of the input checks. Each case gives an input, whether the check accepts it,
 * and the text left in the CString afterwards, because the checks take the string by reference and
 * may rewrite it. Fax and mail cases run through CheckFaxNumber and CheckMailAddress, and names
 * and companies share one length loop. NarrowCharacters is tried one character class at a time.
 * Text turns a CString back into a std::u16string so gtest can compare and print it.
 */
#include "dorvisk/input_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace dorvisk {
namespace {

// Copies exactly GetLength() characters, so the result does not rest on a terminator, and an empty
// CString gives an empty string.
std::u16string Text(const CString& text) {
  return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// One table row. Wherever the check is expected to leave the text alone, after repeats input.
struct Case {
  const char16_t* input;
  bool accepted;
  const char16_t* after;  // the text the check leaves
};

TEST(InputChecks, FaxNumbers) {
  // 40 ones is the longest fax number the table accepts; the 41-character case below is refused
  // and left uncut.
  const std::u16string forty(40, u'1');
  const std::u16string forty_one(41, u'1');
  // Pause and tone marks follow a slash as /P, /T or /d, with digits after them or nothing at the
  // end. A letter with no slash before it, a slash with nothing after it, or a doubled slash is
  // refused. Full-width input that is accepted comes back half-width, e.g. ０３／Ｐ５ becomes 03/P5.
  const Case cases[] = {
      {u"03-1234-5678", true, u"03-1234-5678"},
      {u"#*!-0", true, u"#*!-0"},
      {u"0312/P5", true, u"0312/P5"},
      {u"0/P1/T2/d3", true, u"0/P1/T2/d3"},
      {u"/P", true, u"/P"},
      {u"０３／Ｐ５", true, u"03/P5"},
      {u"\uFF0D１", true, u"-1"},
      {forty.c_str(), true, forty.c_str()},
      {u"", false, u""},
      {forty_one.c_str(), false, forty_one.c_str()},
      {u"0312/", false, u"0312/"},
      {u"P0312", false, u"P0312"},
      {u"03P12", false, u"03P12"},
      {u"0/PT", false, u"0/PT"},
      {u"0//P", false, u"0//P"},
      {u"03.12", false, u"03.12"},
      {u"0/1", false, u"0/1"},
      {u"03 12", false, u"03 12"},
      {u"03A1", false, u"03A1"},
      {u"０３Ｐ", false, u"03P"},  // the half-width form stays after the letter rule refuses
  };
  for (const Case& c : cases) {
    CString text(c.input);
    // The pointer difference is the row's index, so a failed expectation names its case.
    EXPECT_EQ(CheckFaxNumber(text) != FALSE, c.accepted) << "case " << (&c - cases);
    EXPECT_EQ(Text(text), c.after);
  }
}

TEST(InputChecks, MailAddresses) {
  // 48 letters plus @b makes 50 characters, the longest accepted address; 49 letters makes 51,
  // which is refused.
  const std::u16string fifty = std::u16string(48, u'a') + u"@b";
  const std::u16string fifty_one = std::u16string(49, u'a') + u"@b";
  // The part before @ may be empty and spaces pass. Exactly one @ is allowed, with no dot beside
  // it, no doubled dot, and no trailing dot, hyphen or bar. A full-width letter or a kana is
  // refused, and the text is not narrowed.
  const Case cases[] = {
      {u"user@example.com", true, u"user@example.com"},
      {u"@example.com", true, u"@example.com"},
      {u"a b@c d", true, u"a b@c d"},
      {u"a.b@c", true, u"a.b@c"},
      {fifty.c_str(), true, fifty.c_str()},
      {u"", false, u""},
      {u"a@b@c", false, u"a@b@c"},
      {u"a.@b", false, u"a.@b"},
      {u"a@.b", false, u"a@.b"},
      {u"a..b@c", false, u"a..b@c"},
      {u"a@b.", false, u"a@b."},
      {u"a@b-", false, u"a@b-"},
      {u"a@b|", false, u"a@b|"},
      {u"abc", false, u"abc"},
      {fifty_one.c_str(), false, fifty_one.c_str()},
      {u"ａ@b", false, u"ａ@b"},
      {u"a@b\u3042", false, u"a@b\u3042"},
  };
  for (const Case& c : cases) {
    CString text(c.input);
    EXPECT_EQ(CheckMailAddress(text) != FALSE, c.accepted) << "case " << (&c - cases);
    EXPECT_EQ(Text(text), c.after);
  }
}

TEST(InputChecks, NamesAndCompaniesAreCutToTheirLengths) {
  struct LengthCase {
    BOOL (*check)(CString&);
    std::size_t limit;
  };
  // Both checks go through one loop. Empty is refused, exactly limit characters pass, and limit +
  // 1 is refused but cut back in place to limit characters.
  for (const LengthCase& c : {LengthCase{CheckCompanyName, 50}, LengthCase{CheckPersonName, 30}}) {
    SCOPED_TRACE(c.limit);
    CString empty;
    EXPECT_FALSE(c.check(empty));
    CString fits(std::u16string(c.limit, u'名').c_str());
    EXPECT_TRUE(c.check(fits));
    CString longer(std::u16string(c.limit + 1, u'名').c_str());
    EXPECT_FALSE(c.check(longer));
    EXPECT_EQ(Text(longer), std::u16string(c.limit, u'名'));
  }
}

TEST(InputChecks, NarrowCharactersTakesOnlyTheGivenClasses) {
  // Full-width @, ., _ and |, a left single quotation mark and an already narrow tilde all pass
  // the mail symbol class. The quotation mark comes out as a backquote and the tilde stays as it
  // is.
  CString mail_symbols(u"\uFF20\uFF0E\uFF3F\u2018\u007E\uFF5C");
  EXPECT_TRUE(NarrowCharacters(mail_symbols, NARROW_MAIL_SYMBOL));
  EXPECT_EQ(Text(mail_symbols), u"@._`~|");
  CString alpha(u"ＡｚB");
  EXPECT_TRUE(NarrowCharacters(alpha, NARROW_ALPHA));
  EXPECT_EQ(Text(alpha), u"AzB");
  // The narrow a lies outside NARROW_DIGIT, so the whole call fails, and even the full-width digit
  // before it stays unconverted.
  CString digits(u"１a");
  EXPECT_FALSE(NarrowCharacters(digits, NARROW_DIGIT));
  EXPECT_EQ(Text(digits), u"１a") << "a refused text is left as it was";
  CString ascii(u"~ !");
  EXPECT_TRUE(NarrowCharacters(ascii, NARROW_ASCII));
  // The tab is outside the ASCII class, while space, ~ and ! are inside it.
  CString control(u"a\tb");
  EXPECT_FALSE(NarrowCharacters(control, NARROW_ASCII));
}

}  // namespace
}  // namespace dorvisk
