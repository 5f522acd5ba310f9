// The headless user's script as written by a test: every step kind read
// back field by field, and every unsound line refused with its line number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "user_script_parser.h"

namespace platform::user::internal {
namespace {

TEST(UserScript, ReadsEveryStepWithItsFields) {
  const auto parse = ParseUserScript(
      "# the send dialog\n"
      "\n"
      "click 301 1014\r\n"
      "  type\t501 1030   0312 345/678  \n"
      "row 501 1016/5001 Aoki Taro\n"
      "choose 401 1047 Urgent\n"
      "tab 301 1001 1\n"
      "wait 65535 1/2/3/4/5/6/7/8\n"
      "type 401 1050 \xE5\x8F\x97\xE6\xB3\xA8\n");
  ASSERT_TRUE(parse.ok()) << parse.error;
  ASSERT_EQ(parse.steps.size(), 7u);
  const auto& s = parse.steps;
  EXPECT_EQ(s[0].action, ScriptAction::kClick);
  EXPECT_EQ(s[0].dialog, 301);
  EXPECT_EQ(s[0].control, std::vector<WORD>{1014});
  EXPECT_EQ(s[0].line, 3);
  EXPECT_EQ(s[0].source, "click 301 1014");
  EXPECT_EQ(s[1].action, ScriptAction::kType);
  EXPECT_EQ(s[1].text, u"0312 345/678") << "inner blanks kept, the line's trailing ones not";
  EXPECT_EQ(s[1].line, 4);
  EXPECT_EQ(s[2].action, ScriptAction::kRow);
  EXPECT_EQ(s[2].control, (std::vector<WORD>{1016, 5001}));
  EXPECT_EQ(s[2].text, u"Aoki Taro");
  EXPECT_EQ(s[3].action, ScriptAction::kChoose);
  EXPECT_EQ(s[3].text, u"Urgent");
  EXPECT_EQ(s[4].action, ScriptAction::kTab);
  EXPECT_EQ(s[4].tab, 1);
  EXPECT_EQ(s[5].action, ScriptAction::kWait);
  EXPECT_EQ(s[5].dialog, 65535);
  EXPECT_EQ(s[5].control, (std::vector<WORD>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(s[6].text, u"\u53d7\u6ce8");
}

TEST(UserScript, ADeadlineHoldsForTheStepsAfterIt) {
  const auto parse = ParseUserScript(
      "click 301 1014\n"
      "deadline\t5\n"
      "click 301 1015\n"
      "click 301 1016\n"
      "deadline 600\n"
      "wait 301 1017\n"
      "deadline 2\n");
  ASSERT_TRUE(parse.ok()) << parse.error;
  ASSERT_EQ(parse.steps.size(), 4u);
  EXPECT_EQ(parse.steps[0].deadline_seconds, kDefaultStepSeconds);
  EXPECT_EQ(parse.steps[1].deadline_seconds, 5);
  EXPECT_EQ(parse.steps[2].deadline_seconds, 5);
  EXPECT_EQ(parse.steps[3].deadline_seconds, 600);
  EXPECT_EQ(parse.steps[3].line, 6);
  EXPECT_EQ(parse.end_deadline_seconds, 2) << "the program's run after the last step";
  EXPECT_EQ(ParseUserScript("click 1 1\n").end_deadline_seconds, kDefaultStepSeconds);
}

TEST(UserScript, AnEmptyScriptHasNoSteps) {
  for (const char* script : {"", "\n\n", "# only a comment\n   \n"}) {
    const auto parse = ParseUserScript(script);
    EXPECT_TRUE(parse.ok()) << script;
    EXPECT_TRUE(parse.steps.empty()) << script;
  }
}

TEST(UserScript, RefusesUnsoundLinesWithTheirNumber) {
  struct Case {
    std::string script;
    std::string error;
  };
  const Case kCases[] = {
      {"press 301 1014", "line 1: no such step \"press\""},
      {"Click 301 1014", "line 1: no such step \"Click\""},
      {"\nclick", "line 2: the dialog is not a template id from 1 to 65535"},
      {"click 0 1014", "line 1: the dialog is not a template id from 1 to 65535"},
      {"click 65536 1014", "line 1: the dialog is not a template id from 1 to 65535"},
      {"click -1 1014", "line 1: the dialog is not a template id from 1 to 65535"},
      {"click 0x12D 1014", "line 1: the dialog is not a template id from 1 to 65535"},
      {"click 301", "line 1: the control is not a path of at most 8 ids from 1 to 65535"},
      {"click 301 1016/", "line 1: the control is not a path of at most 8 ids from 1 to 65535"},
      {"click 301 /5001", "line 1: the control is not a path of at most 8 ids from 1 to 65535"},
      {"click 301 1016//5001", "line 1: the control is not a path of at most 8 ids from 1 to 65535"},
      {"click 301 1/2/3/4/5/6/7/8/9", "line 1: the control is not a path of at most 8 ids from 1 to 65535"},
      {"click 301 1014 extra", "line 1: the line goes on after the step"},
      {"wait 301 1014 enabled", "line 1: the line goes on after the step"},
      {"type 301 1030", "line 1: the step names no text"},
      {"type 301 1030   ", "line 1: the step names no text"},
      {"row 501 5001", "line 1: the step names no text"},
      {"choose 401 1047", "line 1: the step names no text"},
      {"type 301 1030 \xC3(", "line 1: the text is not UTF-8"},
      {"type 301 1030 a\x01z", "line 1: the text holds a control character"},
      {"type 301 1030 " + std::string(1025, 'x'), "line 1: the text is longer than 1024 characters"},
      {"tab 301 1001", "line 1: the tab is not an index from 0 to 255"},
      {"tab 301 1001 256", "line 1: the tab is not an index from 0 to 255"},
      {"tab 301 1001 one", "line 1: the tab is not an index from 0 to 255"},
      {"tab 301 1001 1 2", "line 1: the line goes on after the step"},
      {"click 301 1014\nclick 301 1015\ntype 1 2", "line 3: the step names no text"},
      {"deadline", "line 1: the deadline is not a number of seconds from 1 to 600"},
      {"deadline 0", "line 1: the deadline is not a number of seconds from 1 to 600"},
      {"deadline 601", "line 1: the deadline is not a number of seconds from 1 to 600"},
      {"deadline 5 s", "line 1: the deadline is not a number of seconds from 1 to 600"},
      {"deadlines 5", "line 1: no such step \"deadlines\""},
      {std::string(kMaxScriptBytes + 1, '#'), "the script is larger than 64 KiB"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script.substr(0, 60));
    const auto parse = ParseUserScript(c.script);
    EXPECT_EQ(parse.error, c.error);
    EXPECT_TRUE(parse.steps.empty()) << "a refused script takes no step";
  }
}

TEST(UserScript, TheLongestTextAndLargestScriptAreAccepted) {
  const auto longest = ParseUserScript("type 301 1030 " + std::string(kMaxScriptText, 'x'));
  ASSERT_TRUE(longest.ok()) << longest.error;
  EXPECT_EQ(longest.steps[0].text.size(), kMaxScriptText);
  std::string largest = "click 1 1\n";
  largest += std::string(kMaxScriptBytes - largest.size(), '\n');
  const auto parse = ParseUserScript(largest);
  EXPECT_TRUE(parse.ok()) << parse.error;
  EXPECT_EQ(parse.steps.size(), 1u);
}

}  // namespace
}  // namespace platform::user::internal
