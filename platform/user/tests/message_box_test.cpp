// Message boxes: answered by a script, or by the default button when no one
// can answer.
#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "window_recorder.h"

namespace {

using platform::user::ScopedMessageBoxProvider;
using platform::user::ScriptedMessageBoxes;
using user_test::MakeWindow;
using user_test::Recorder;

TEST(MessageBox, TheScriptAnswersAndKeepsEveryBox) {
  ScriptedMessageBoxes boxes;
  ScopedMessageBoxProvider use(boxes);
  boxes.Answer(IDNO, u"プリンターに接続できませんでした。\n設定を変更して再接続しますか？");
  boxes.Answer(IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"プリンターに接続できませんでした。\n設定を変更して再接続しますか？", u"Pellamy",
                        MB_YESNO | MB_ICONQUESTION),
            IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"プリンターとの通信でエラーが発生しました。", u"Pellamy", MB_OK | MB_ICONWARNING),
            IDOK);
  auto shown = boxes.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, u"Pellamy");
  EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(shown[0].buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(shown[1].buttons, std::vector<int>{IDOK});
  EXPECT_EQ(boxes.unanswered(), 0u);
  EXPECT_TRUE(boxes.unexpected().empty());
}

TEST(MessageBox, ABoxTheScriptDoesNotExpectGetsTheDefaultAndIsNoted) {
  ScriptedMessageBoxes boxes;
  ScopedMessageBoxProvider use(boxes);
  boxes.Answer(IDYES, u"another text");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"Delete?", u"Caddow", MB_YESNO | MB_DEFBUTTON2), IDNO);
  std::string line = testing::internal::GetCapturedStderr();
  EXPECT_NE(line.find("\"Caddow\""), std::string::npos) << line;
  EXPECT_NE(line.find("IDNO"), std::string::npos) << line;
  EXPECT_EQ(boxes.unexpected(), std::vector<std::u16string>{u"Delete?"});
  EXPECT_EQ(boxes.unanswered(), 1u) << "the scripted answer is still waiting for its box";
}

TEST(MessageBox, WithoutAProviderTheDefaultButtonAnswersAndALineSaysSo) {
  struct DefaultCase {
    UINT type;
    int answer;
  };
  constexpr DefaultCase kCases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY},  // no fourth button: the first
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
  };
  for (const DefaultCase& box : kCases) {
    SCOPED_TRACE(box.type);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", box.type), box.answer);
    std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("no message-box provider"), std::string::npos) << line;
  }
}

TEST(MessageBox, AnAnswerThatIsNoButtonOfTheBoxIsNotTaken) {
  ScriptedMessageBoxes boxes;
  ScopedMessageBoxProvider use(boxes);
  boxes.Answer(IDYES);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"text", nullptr, MB_OK), IDOK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none of its buttons"), std::string::npos);
  EXPECT_EQ(boxes.shown().at(0).caption, u"Error") << "a null caption is \"Error\"";
}

TEST(MessageBox, TheOwnersTopLevelWindowIsDisabledWhileTheBoxIsUp) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = MakeWindow("child", WS_CHILD | WS_VISIBLE, frame, 1);
  class Checking final : public platform::user::MessageBoxProvider {
   public:
    explicit Checking(HWND frame) : frame_(frame) {}
    std::optional<int> Show(const platform::user::MessageBoxRequest&) override {
      enabled_while_shown = IsWindowEnabled(frame_);
      return IDOK;
    }
    HWND frame_;
    BOOL enabled_while_shown = TRUE;
  } checking(frame);
  ScopedMessageBoxProvider use(checking);
  Recorder::Get().Take();
  EXPECT_EQ(MessageBoxW(child, u"text", u"caption", MB_OK), IDOK);
  EXPECT_FALSE(checking.enabled_while_shown);
  EXPECT_TRUE(IsWindowEnabled(frame));
  auto lines = Recorder::Get().Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "WM_ENABLE frame"), 2);
  DestroyWindow(frame);
}

TEST(MessageBox, BadStyleOrOwnerIsRefused) {
  SetLastError(0);
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
  HWND gone = MakeWindow("gone", WS_OVERLAPPEDWINDOW);
  DestroyWindow(gone);
  EXPECT_EQ(MessageBoxW(gone, u"text", u"caption", MB_OK), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
