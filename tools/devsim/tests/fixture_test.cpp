// The fixture file: every section and key read into its field, quoted
// values with their escapes, and the errors with their line numbers.
#include <gtest/gtest.h>

#include "fixture.h"

namespace devsim {
namespace {

TEST(ParseFixture, ReadsEverySection) {
  const char* text = R"(# a device with one of everything
[device]
security_policy = 2
network_mode = 1

[user]
name = alice
password = "  two blanks"
display_name = Alice Liddell
group = Sales

[address]
book = personal
owner = alice
id = 7
comp = Example Ltd
comp_kana = EKUSAMPURU
name = Bob
name_kana = BOBU
fax = 0312345678
mail = bob@example.com

[group]
name = Team
fax_id = 7
mail_to_id = 8
mail_cc_id = 9
mail_bcc_id = 10

[coverpage]
book = private
owner = alice
id = 3
name = Standard

[transmission]
service_no = 0001
results = WAIT, WAIT ,SUCCESS

; a CGI that answers otherwise
[cgi /cgi-bin/GetUserList.cgi]
status = 404
content_type = text/html
body = "<p>\tgone\r\n\x41\\\"</p>"
fault = close
close_after_bytes = 20
)";
  std::string error;
  const auto fixture = ParseFixture(text, error);
  ASSERT_TRUE(fixture.has_value()) << error;
  EXPECT_EQ(fixture->security_policy, 2);
  EXPECT_TRUE(fixture->network_mode);
  ASSERT_EQ(fixture->users.size(), 1u);
  EXPECT_EQ(fixture->users[0].password, "  two blanks");
  EXPECT_EQ(fixture->users[0].display_name, "Alice Liddell");
  ASSERT_EQ(fixture->addresses.size(), 1u);
  EXPECT_EQ(fixture->addresses[0].book, "personal");
  EXPECT_EQ(fixture->addresses[0].mail, "bob@example.com");
  ASSERT_EQ(fixture->groups.size(), 1u);
  EXPECT_EQ(fixture->groups[0].book, "shared") << "the default book";
  EXPECT_EQ(fixture->groups[0].mail_bcc_id, "10");
  ASSERT_EQ(fixture->cover_pages.size(), 1u);
  EXPECT_EQ(fixture->cover_pages[0].book, "private");
  ASSERT_EQ(fixture->transmissions.size(), 1u);
  EXPECT_EQ(fixture->transmissions[0].results, (std::vector<std::string>{"WAIT", "WAIT", "SUCCESS"}));
  const FixtureCgi* cgi = fixture->FindCgi("/cgi-bin/GetUserList.cgi");
  ASSERT_NE(cgi, nullptr);
  EXPECT_EQ(cgi->status, 404);
  EXPECT_EQ(cgi->content_type, "text/html");
  EXPECT_EQ(cgi->body, "<p>\tgone\r\nA\\\"</p>");
  EXPECT_EQ(cgi->fault, AnswerFault::kClose);
  EXPECT_EQ(cgi->close_after_bytes, 20u);
  EXPECT_EQ(fixture->FindCgi("/pcapp"), nullptr);
}

TEST(ParseFixture, RefusesWhatIsNotAFixture) {
  struct Case {
    const char* text;
    const char* error;
  };
  constexpr Case kCases[] = {
      {"name = x\n", "line 1: a key comes before any section"},
      {"[printer]\n", "line 1: unknown section [printer]"},
      {"[user]\nnick = x\n", "line 2: unknown key nick"},
      {"[user]\nname = a\nname = b\n", "line 3: name is given twice"},
      {"[device]\n[device]\n", "line 2: [device] is given twice"},
      {"[device]\nnetwork_mode = yes\n", "line 2: network_mode: network_mode is 0 or 1"},
      {"[address]\nbook = private\n", "line 2: book: book is shared or personal"},
      {"[cgi /x]\nfault = slow\n", "line 2: fault: fault is none, silent, drip, close or oversized"},
      {"[cgi /x]\nstatus = 99\n", "line 2: status: status is a number from 100 to 599"},
      {"[cgi x]\n", "line 1: a [cgi] section names a path that starts with /"},
      {"[user]\npassword = \"open\n", "line 2: password: a quoted value must end with \""},
      {"[user]\npassword = \"\\q\"\n", "line 2: password: unknown escape \\q"},
      {"[user]\npassword = \"\\x4\"\n", "line 2: password: \\x needs two hexadecimal digits"},
      {"[user\n", "line 1: a section line ends with ]"},
      {"[user]\njust words\n", "line 2: a line is [section] or key = value"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseFixture(c.text, error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace devsim
