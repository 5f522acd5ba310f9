// faxadmin login as a person at a desktop meets it: the test's own X display
// (Xvfb), the real windows of the login workflow found, typed into and
// clicked with xdotool, each photographed with ImageMagick's import (the
// pictures are kept in the build's test-artefacts folder), and the device
// simulator on 127.0.0.1 asked to log the user in.
//
// Dialogs are laid out in dialog units of their font as the display draws it
// (dialog_layout.h): each window is expected at its template's size in those
// units.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <string>

#include "devsim_process.h"
#include "device_requests.h"
#include "dialog_layout.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "x_desktop.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::RunProgram;
using platform::testing::Screenshot;
using platform::testing::XWindow;
using platform::testing::BaseUnits;
using platform::testing::DialogRect;
using platform::testing::MeasureDialogFont;

constexpr char kWindowClass[] = "faxadmin";
// The windows' titles (the dialogs': the library's Japanese texts).
constexpr char kBoxTitle[] = "Pellamy";  // the library's name
constexpr char kSettingsTitle[] = "通信設定";
constexpr char kLoginTitle[] = "ユーザー認証";

// A device in network mode whose policy asks for a user ID and a password.
constexpr char kDeviceFixture[] = R"([device]
security_policy = 2
network_mode = 1
[user]
name = alice
password = secret
)";

// The templates' sizes and the controls the test looks at or clicks.
constexpr DialogRect kSettingsDialog{0, 0, 178, 111};  // the communication settings
constexpr DialogRect kSettingsText{12, 12, 156, 8};
constexpr DialogRect kSettingsOk{12, 90, 72, 14};
constexpr DialogRect kSettingsCancel{96, 90, 72, 14};
constexpr DialogRect kLoginDialog{0, 0, 178, 100};  // the user ID login
constexpr DialogRect kLoginIdText{12, 12, 156, 8};
constexpr DialogRect kLoginOk{12, 78, 72, 14};
constexpr DialogRect kLoginCancel{96, 78, 72, 14};

class LoginOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << display_.error();
    ASSERT_EQ(Faxadmin({"install", DRIVER_BUILD_FOLDER}).exit_code, 0);
    ASSERT_EQ(Faxadmin({"add-port", "IP_127.0.0.1", "127.0.0.1"}).exit_code, 0);
    ASSERT_EQ(Faxadmin({"add-queue", "Fax", "IP_127.0.0.1"}).exit_code, 0);
    std::ofstream(scratch_.path() / "fixture.ini") << kDeviceFixture;
    std::string error;
    ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, scratch_.path() / "jobs",
                              {"--http-port", "0", "--fixture", (scratch_.path() / "fixture.ini").string(),
                               "--requests", (scratch_.path() / "requests").string()},
                              error))
        << error;
    units_ = MeasureDialogFont();
    fs::create_directories(ARTEFACT_FOLDER);
  }

  static platform::testing::ProgramResult Faxadmin(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), FAXADMIN_PROGRAM);
    return RunProgram(arguments);
  }

  // The login, running while the test acts at the display.
  void StartLogin() {
    login_ = std::async(std::launch::async, [] { return Faxadmin({"login", "Fax"}); });
  }

  XWindow NextWindow(const std::string& title = "") {
    XWindow window = platform::testing::WaitForNewWindow(kWindowClass, seen_, title);
    seen_.insert(window.id);
    return window;
  }

  // A picture of the window once it shows some text (the window is mapped
  // a moment before GTK has drawn it).
  Screenshot Photograph(const XWindow& window, const std::string& name) {
    return platform::testing::WaitForPicture(window, std::string(ARTEFACT_FOLDER) + "/" + name + ".png",
                                             [](const Screenshot& shot) {
                                               return shot.DarkPixels(0, 0, shot.width, shot.height) > 100;
                                             });
  }

  void ExpectTemplateSize(const XWindow& window, const DialogRect& dialog) {
    EXPECT_EQ(window.width, units_.Right(dialog));
    EXPECT_EQ(window.height, units_.Bottom(dialog));
  }

  // The default push button's dark frame is on its left edge; the other
  // button's edge is not dark.
  void ExpectDefaultButton(const Screenshot& shot, const DialogRect& default_button, const DialogRect& other) {
    EXPECT_TRUE(shot.Dark(units_.Left(default_button), units_.CenterY(default_button)));
    EXPECT_TRUE(shot.Dark(units_.Left(default_button) + 1, units_.CenterY(default_button)));
    EXPECT_FALSE(shot.Dark(units_.Left(other), units_.CenterY(other)));
  }

  // Some text is drawn in a static's place (Japanese, in these dialogs).
  void ExpectText(const Screenshot& shot, const DialogRect& text) {
    EXPECT_GT(shot.DarkPixels(units_.Left(text), units_.Top(text), units_.Right(text), units_.Bottom(text)), 20);
  }

  // The box that offers to change the settings after the default port did
  // not answer, Yes, the settings with the device's port typed, OK: the
  // login dialog.
  XWindow ReachLoginDialog() {
    const XWindow box = NextWindow(kBoxTitle);
    EXPECT_FALSE(box.id.empty()) << "no reconnect box";
    const Screenshot box_shot = Photograph(box, "reconnect-box");
    EXPECT_EQ(box_shot.width, box.width);
    // Its question, in Japanese, in the upper half.
    EXPECT_GT(box_shot.DarkPixels(0, 0, box_shot.width, box_shot.height / 2), 50);
    platform::testing::PressKeys(box, {"Return"});  // Yes is the default button

    const XWindow settings = NextWindow(kSettingsTitle);
    EXPECT_FALSE(settings.id.empty()) << "no communication settings";
    ExpectTemplateSize(settings, kSettingsDialog);
    const Screenshot settings_shot = Photograph(settings, "communication-settings");
    EXPECT_EQ(settings_shot.width, settings.width);
    EXPECT_EQ(settings_shot.height, settings.height);
    ExpectDefaultButton(settings_shot, kSettingsOk, kSettingsCancel);
    ExpectText(settings_shot, kSettingsText);
    // The port field has the focus: its text ("80") erased, the device's typed.
    platform::testing::PressKeys(settings, {"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    platform::testing::TypeText(settings, std::to_string(devsim_.http_port()));
    platform::testing::ClickAt(settings, units_.CenterX(kSettingsOk), units_.CenterY(kSettingsOk));

    const XWindow login = NextWindow(kLoginTitle);
    EXPECT_FALSE(login.id.empty()) << "no login dialog";
    ExpectTemplateSize(login, kLoginDialog);
    return login;
  }

  std::vector<std::string> CgisCalled() const {
    return pellamy::testing::CgisCalled(scratch_.path() / "requests");
  }

  platform::testing::XvfbDisplay display_;
  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder scratch_;
  devsim::testing::DevsimProcess devsim_;
  BaseUnits units_;
  std::set<std::string> seen_;
  std::future<platform::testing::ProgramResult> login_;
};

TEST_F(LoginOnDisplay, AUserTypedAndOkLogsInAtTheDevice) {
  StartLogin();
  const XWindow login = ReachLoginDialog();
  ASSERT_FALSE(login.id.empty());
  const Screenshot empty = Photograph(login, "login");
  ExpectDefaultButton(empty, kLoginOk, kLoginCancel);
  ExpectText(empty, kLoginIdText);
  // The focus starts in the user ID field; Tab goes on to the password.
  platform::testing::TypeText(login, "alice");
  platform::testing::PressKeys(login, {"Tab"});
  platform::testing::TypeText(login, "secret");
  const int dark_before = empty.DarkPixels(0, 0, empty.width, empty.height);
  auto more_text = [dark_before](const Screenshot& shot) {
    return shot.DarkPixels(0, 0, shot.width, shot.height) > dark_before;
  };
  const Screenshot typed =
      platform::testing::WaitForPicture(login, std::string(ARTEFACT_FOLDER) + "/login-typed.png", more_text);
  EXPECT_TRUE(more_text(typed));
  platform::testing::ClickAt(login, units_.CenterX(kLoginOk), units_.CenterY(kLoginOk));

  const platform::testing::ProgramResult result = login_.get();
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.output, "logged in as alice\n");
  EXPECT_EQ(CgisCalled(), (std::vector<std::string>{"GetMachineSettings.cgi", "GetUserList.cgi", "Authenticate.cgi",
                                                    "GetUserInfo.cgi"}));
}

// Cancel clicked and the close box pressed both give the cancel result.
class LoginCancelOnDisplay : public LoginOnDisplay, public ::testing::WithParamInterface<bool> {};

TEST_P(LoginCancelOnDisplay, TheLoginDialogsCancelOrCloseBoxGivesTheCancelResult) {
  const bool close_box = GetParam();
  StartLogin();
  const XWindow login = ReachLoginDialog();
  ASSERT_FALSE(login.id.empty());
  if (close_box) {
    ASSERT_TRUE(platform::testing::PressCloseBox(login));
  } else {
    platform::testing::ClickAt(login, units_.CenterX(kLoginCancel), units_.CenterY(kLoginCancel));
  }
  const platform::testing::ProgramResult result = login_.get();
  EXPECT_EQ(result.exit_code, 3) << result.errors;
  EXPECT_EQ(result.output, "login cancelled\n");
  // Nobody was authenticated.
  for (const std::string& cgi : CgisCalled()) EXPECT_NE(cgi, "Authenticate.cgi");
}

INSTANTIATE_TEST_SUITE_P(CancelButtonAndCloseBox, LoginCancelOnDisplay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "CloseBox" : "CancelButton";
                         });

}  // namespace
