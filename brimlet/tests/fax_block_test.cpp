#include "brimlet/fax_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace brimlet {
namespace {

__TAG_ADDRESSTABLE Entry(std::u16string_view address, std::u16string_view company = {},
                         std::u16string_view name = {}, std::u16string_view id = {}) {
  __TAG_ADDRESSTABLE record{};
  id.copy(record.ID, std::min<std::size_t>(id.size(), 8));
  address.copy(record.Address, std::min<std::size_t>(address.size(), 50));
  company.copy(record.Company, std::min<std::size_t>(company.size(), 50));
  name.copy(record.Name, std::min<std::size_t>(name.size(), 30));
  return record;
}

// Runs the caller's protocol: count with no buffer, allocate the total, write.
// Checks that both passes agree and returns the text.
std::string TwoPasses(const std::function<DWORD(FaxPool*)>& calls) {
  FaxPool pool{};
  const DWORD counted = calls(&pool);
  EXPECT_EQ(pool.used, 0u) << "the counting pass writes nothing";
  EXPECT_TRUE(CreatePjlCmdFAXBuffer(&pool, counted));
  const DWORD written = calls(&pool);
  EXPECT_EQ(written, counted);
  EXPECT_EQ(pool.used, counted);
  std::string text(reinterpret_cast<const char*>(pool.lpData), pool.used);
  FreePjlCmdFAXBuffer(&pool);
  EXPECT_EQ(pool.lpData, nullptr);
  return text;
}

TEST(FaxBlock, BuildsTheBlockOfTheSendDialog) {
  const __TAG_ADDRESSTABLE typed[] = {Entry(u"0123"), Entry(u"0456")};
  const __TAG_ADDRESSTABLE book[] = {Entry({}, {}, {}, u"00012")};
  const std::string text = TwoPasses([&](FaxPool* pool) {
    DWORD total = SetPjlCmdFAX(pool, 0, 0, TRUE, 3, u"Hello", u"Hi");
    LONG index = 0;
    total += SetPjlCmdFAXParam(pool, FAXPARAM_FAX, typed, 2, &index, 5, FALSE);
    EXPECT_EQ(index, 2);
    index = 0;
    total += SetPjlCmdFAXParam(pool, FAXPARAM_BOOK_TO, book, 1, &index, 5, FALSE);
    return total;
  });
  EXPECT_EQ(text,
            "@PJL SET FAXTXREPORT = ON\r\n"
            "@PJL SET FAXFILEFORMAT = TIFF\r\n"
            "@PJL SET COVERPAGE = ON\r\n"
            "@PJL SET COVERPAGENO = 3\r\n"
            "@PJL SET COVERSUBJECT = Hello\r\n"
            "@PJL SET COVERCOMMENT = Hi\r\n"
            "@PJL SET FAXNUMBER=0123,0456\r\n"
            "@PJL SET AMAILADDRESS=TO:00012\r\n");
}

TEST(FaxBlock, CoverPageLines) {
  struct Case {
    BOOL cover;
    int number, report, format;
    std::string expected;
  };
  const Case cases[] = {
      {FALSE, 0, 1, 2, "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = PDF\r\n@PJL SET COVERPAGE = OFF\r\n"},
      {TRUE, 300, 0, 1, "COVERPAGENO = 300\r\n"},
      {TRUE, 1000, 0, 0, "COVERPAGENO = 0\r\n"},
      {TRUE, -1, 0, 0, "COVERPAGENO = 0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string text =
        TwoPasses([&](FaxPool* pool) { return SetPjlCmdFAX(pool, c.report, c.format, c.cover, c.number, u"s", u"c"); });
    if (!c.cover) {
      EXPECT_EQ(text, c.expected);
    } else {
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
  }
}

TEST(FaxBlock, SubjectAndCommentAreCutAndKeptOnOneLine) {
  const std::u16string subject(100, u's');
  const std::u16string comment = u"line one\r\nline two\ttab" + std::u16string(2000, u'c');
  const std::string text =
      TwoPasses([&](FaxPool* pool) { return SetPjlCmdFAX(pool, 0, 0, TRUE, 1, subject.c_str(), comment.c_str()); });
  EXPECT_NE(text.find("@PJL SET COVERSUBJECT = " + std::string(80, 's') + "\r\n"), std::string::npos);
  const std::size_t at = text.find("@PJL SET COVERCOMMENT = ");
  ASSERT_NE(at, std::string::npos);
  const std::string value = text.substr(at + 24, text.size() - at - 26);
  EXPECT_EQ(value.size(), 1024u);
  EXPECT_TRUE(value.starts_with("line one line two tab")) << value.substr(0, 30);
  EXPECT_TRUE(text.ends_with("\r\n"));
}

TEST(FaxBlock, EveryLineBreakOfTheCommentBecomesOneBlank) {
  struct Case {
    std::u16string_view comment;
    const char* expected;
  };
  static constexpr Case kCases[] = {
      {u"a\r\nb", "a b"},
      {u"a\nb", "a b"},
      {u"a\rb", "a b"},
      {u"a\r\r\nb", "a  b"},
      {u"a\r\n\r\nb", "a  b"},
      {u"a\u0085b", "a b"},
      {u"a\u2028b\u2029c", "a b c"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    const std::u16string comment(c.comment);
    const std::string text =
        TwoPasses([&](FaxPool* pool) { return SetPjlCmdFAX(pool, 0, 0, TRUE, 1, u"s", comment.c_str()); });
    EXPECT_TRUE(text.ends_with("@PJL SET COVERCOMMENT = " + std::string(c.expected) + "\r\n")) << text;
  }
}

TEST(FaxBlock, DestinationLines) {
  struct Case {
    const char* name;
    std::function<DWORD(FaxPool*)> calls;
    std::string expected;
  };
  const __TAG_ADDRESSTABLE a[] = {Entry(u"a@x")}, b[] = {Entry(u"b@x")}, c[] = {Entry(u"c@x")};
  const __TAG_ADDRESSTABLE named[] = {Entry(u"0123", {}, u"Ann"), Entry(u"0456")};
  const __TAG_ADDRESSTABLE hostile[] = {Entry(u"01,23:4/5\r\n", u"Co,rp", u"N:a/me")};
  std::u16string members(141, u'7');
  __TAG_ADDRESSTABLE group[2] = {};
  std::memcpy(&group[0], members.data(), members.size() * 2);
  group[1] = Entry({}, {}, {}, u"9");
  const std::vector<Case> cases = {
      {"TO and CC on one line",
       [&](FaxPool* p) {
         LONG i = 0;
         DWORD t = SetPjlCmdFAXParam(p, FAXPARAM_TO, a, 1, &i, FAXPARAM_FIRST_CALL, FALSE);
         i = 0;
         t += SetPjlCmdFAXParam(p, FAXPARAM_TO, b, 1, &i, 0, FALSE);
         i = 0;
         return t + SetPjlCmdFAXParam(p, FAXPARAM_CC, c, 1, &i, FAXPARAM_LAST_CALL, FALSE);
       },
       "@PJL SET MAILADDRESS=TO:a@x,b@x,CC:c@x\r\n"},
      {"BCC after TO and CC",
       [&](FaxPool* p) {
         LONG i = 0;
         DWORD t = SetPjlCmdFAXParam(p, FAXPARAM_TO, a, 1, &i, FAXPARAM_FIRST_CALL, FALSE);
         i = 0;
         t += SetPjlCmdFAXParam(p, FAXPARAM_CC, b, 1, &i, 0, FALSE);
         i = 0;
         return t + SetPjlCmdFAXParam(p, FAXPARAM_BCC, c, 1, &i, FAXPARAM_LAST_CALL, FALSE);
       },
       "@PJL SET MAILADDRESS=TO:a@x,CC:b@x,BCC:c@x\r\n"},
      {"names: empty company, a name; then neither",
       [&](FaxPool* p) {
         LONG i = 0;
         return SetPjlCmdFAXParam(p, FAXPARAM_FAX, named, 2, &i, 5, TRUE);
       },
       "@PJL SET FAXNUMBER=0123:/Ann,0456\r\n"},
      {"separators inside values cannot add entries or fields",
       [&](FaxPool* p) {
         LONG i = 0;
         return SetPjlCmdFAXParam(p, FAXPARAM_FAX, hostile, 1, &i, 5, TRUE);
       },
       "@PJL SET FAXNUMBER=01 23 4/5  :Co rp/N:a/me\r\n"},
      {"a group's full member list, then a comma",
       [&](FaxPool* p) {
         LONG i = 0;
         return SetPjlCmdFAXParam(p, FAXPARAM_BOOK_FAX, group, 2, &i, 5, FALSE);
       },
       "@PJL SET AFAXNUMBER=" + std::string(141, '7') + ",9\r\n"},
      {"count 0 writes nothing, not even the line start",
       [&](FaxPool* p) {
         LONG i = 0;
         return SetPjlCmdFAXParam(p, FAXPARAM_FAX, a, 0, &i, 5, FALSE);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TwoPasses(c.calls), c.expected);
  }
}

// Each field of a typed entry keeps what the send dialog accepts in it and
// loses only what would end the field early (',' everywhere, ':' in the
// address, '/' in the company); control characters become blanks.
TEST(FaxBlock, DestinationFieldsKeepWhatTheDialogAccepts) {
  struct Case {
    int type;
    std::u16string_view address, company, name;
    const char* expected;
  };
  static constexpr Case kCases[] = {
      {FAXPARAM_FAX, u"0123/P456", u"", u"", "@PJL SET FAXNUMBER=0123/P456"},
      {FAXPARAM_FAX, u"0-1#2*3!4/D5/F/N/S/T/X/d/f/n/p/s/t/x", u"", u"",
       "@PJL SET FAXNUMBER=0-1#2*3!4/D5/F/N/S/T/X/d/f/n/p/s/t/x"},
      {FAXPARAM_FAX, u"0123/P456", u"Smith, Jones & Co", u"Ann", "@PJL SET FAXNUMBER=0123/P456:Smith  Jones & Co/Ann"},
      {FAXPARAM_FAX, u"0123", u"AC/DC: Sales", u"Lee, J/K: Jr", "@PJL SET FAXNUMBER=0123:AC DC: Sales/Lee  J/K: Jr"},
      {FAXPARAM_FAX, u"0123", u"Co\tName\x7f", u"A\u2028B", "@PJL SET FAXNUMBER=0123:Co Name /A B"},
      {FAXPARAM_TO, u"a,b:c/d@x", u"", u"", "@PJL SET MAILADDRESS=TO:a b c/d@x"},
      {FAXPARAM_CC, u"CC:x@y", u"", u"", "@PJL SET MAILADDRESS=CC:CC x@y"},
      {FAXPARAM_BCC, u"o'n \"q\"+$%&=?^`~{}|!@x", u"", u"", "@PJL SET MAILADDRESS=BCC:o'n \"q\"+$%&=?^`~{}|!@x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    const __TAG_ADDRESSTABLE record[] = {Entry(c.address, c.company, c.name)};
    const std::string text = TwoPasses([&](FaxPool* pool) {
      LONG index = 0;
      return SetPjlCmdFAXParam(pool, c.type, record, 1, &index, FAXPARAM_FIRST_CALL | FAXPARAM_LAST_CALL, TRUE);
    });
    EXPECT_EQ(text, std::string(c.expected) + "\r\n");
  }
}

TEST(FaxBlock, AppendsNeverPassTheBuffer) {
  FaxPool pool{};
  ASSERT_TRUE(CreatePjlCmdFAXBuffer(&pool, 10));
  EXPECT_GT(SetPjlCmdFAX(&pool, 0, 0, FALSE, 0, nullptr, nullptr), 10u);
  EXPECT_LE(pool.used, 10u);
  ClearPjlCmdFAXBuffer(&pool);
  EXPECT_EQ(pool.used, 0u);
  FreePjlCmdFAXBuffer(&pool);
  FreePjlCmdFAXBuffer(nullptr);
  EXPECT_EQ(pool.size, 0u);
}

}  // namespace
}  // namespace brimlet
