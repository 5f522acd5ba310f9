// OpenAuthenticationDialogW as the device settings call it: the library
// loaded from the driver folder, the device simulator on 127.0.0.1, the
// dialogs answered by a scripted user and the message boxes by a script.
// Each scenario checks the result, the last error, the boxes shown, the
// CGIs called and the user key afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devsim_process.h"
#include "device_requests.h"
#include "pellamy_fixture.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/registry.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/display_view.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_focus.h"
#include "refused_port.h"
#include "temp_folder.h"
#include "xvfb_display.h"

namespace pellamy::testing {
namespace {

namespace fs = std::filesystem;
using platform::user::ScriptedDialogUser;
using platform::user::UserClick;
using platform::user::UserSelectLine;
using platform::user::UserType;

constexpr char16_t kGuid[] = u"{6A4C2C1E-0D0B-4C61-9E0A-3F4B1B2C3D4E}";
constexpr char16_t kKey[] = u"Software\\Norvane\\Printers\\{6A4C2C1E-0D0B-4C61-9E0A-3F4B1B2C3D4E}";

// The texts of the boxes, by the id the workflow shows them with.
struct BoxText {
  int id;
  const char16_t* text;
};
constexpr BoxText kBoxTexts[] = {
    {10010, u"プリンターとの通信でエラーが発生しました。"},
    {10014, u"プリンターに接続できませんでした。\n設定を変更して再接続しますか？"},
    {10015, u"認証に失敗しました。\nユーザー名とパスワードを確認して、もう一度入力してください。\nパスワードは、大文字と小文字が区別されます。"},
    {10017, u"機器にユーザーが登録されていません。\nOstrevinにログインして、ユーザーを登録してください。"},
};

int BoxId(const std::u16string& text) {
  for (const BoxText& box : kBoxTexts) {
    if (text == box.text) return box.id;
  }
  return -1;
}

constexpr char kListFixture[] = R"([device]
security_policy = 0
[user]
name = alice
password = secret
display_name = Alice Liddell
group = Sales
[user]
name = bob
password = hunter2
group = Support
)";

constexpr char kEditFixture[] = R"([device]
security_policy = 2
network_mode = 1
[user]
name = alice
password = secret
)";

constexpr char kEmptyFixture[] = R"([device]
security_policy = 0
)";


LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class LoginWorkflowTest : public PellamyTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadPellamy(kCodec));
    const fs::path built = fs::path(PELLAMY_LIBRARY).parent_path();
    for (const char* library : {"Trennic.so", "libplatform_inet.so"}) {
      fs::copy_file(built / library, DriverFolder() / library, fs::copy_options::overwrite_existing);
    }
    AddTcpPort(u"IP_127.0.0.1", u"127.0.0.1");
    AddQueue(u"Fax", u"IP_127.0.0.1", kGuid);
    static const bool registered = [] {
      WNDCLASSW record{};
      record.lpfnWndProc = OwnerProc;
      record.lpszClassName = u"DeviceSettingsPage";
      return RegisterClassW(&record) != 0;
    }();
    ASSERT_TRUE(registered);
    owner_ = CreateWindowExW(0, u"DeviceSettingsPage", u"Device", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    PellamyTest::TearDown();
  }

  void StartDevice(const char* fixture) {
    std::ofstream(scratch_.path() / "fixture.ini") << fixture;
    std::string error;
    devsim_.emplace();
    ASSERT_TRUE(devsim_->Start(DEVSIM_PROGRAM, scratch_.path() / "jobs",
                              {"--http-port", "0", "--fixture", (scratch_.path() / "fixture.ini").string(),
                               "--requests", (scratch_.path() / "requests").string()},
                              error))
        << error;
  }

  BOOL Login(WORD port, BOOL retry, BOOL save, USERINFOW* user, HWND owner) {
    auto open = Export<PFN_OpenAuthenticationDialogW>("OpenAuthenticationDialogW");
    return open(u"Fax", owner, port, FALSE, retry, save, user);
  }

  // The CGIs the device was asked, in order.
  std::vector<std::string> CgisCalled() const { return pellamy::testing::CgisCalled(scratch_.path() / "requests"); }

  std::vector<int> BoxesShown() const {
    std::vector<int> ids;
    for (const auto& box : boxes_.shown()) ids.push_back(BoxId(box.text));
    return ids;
  }

  // A value of the printer's user key, or nullopt when it has none.
  static std::optional<std::vector<BYTE>> Value(const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> bytes(512);
    DWORD size = static_cast<DWORD>(bytes.size()), type = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    bytes.resize(size);
    return bytes;
  }
  static std::optional<DWORD> Dword(const char16_t* name) {
    std::optional<std::vector<BYTE>> bytes = Value(name);
    if (!bytes || bytes->size() != 4) return std::nullopt;
    return static_cast<DWORD>((*bytes)[0] | ((*bytes)[1] << 8) | ((*bytes)[2] << 16) | ((*bytes)[3] << 24));
  }
  static std::optional<std::u16string> Text(const char16_t* name) {
    std::optional<std::vector<BYTE>> bytes = Value(name);
    if (!bytes) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
      char16_t c = static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
      if (c == 0) break;
      text.push_back(c);
    }
    return text;
  }

  // The user's visit to a login dialog: the list or the ID, then the password.
  static void ChooseAndType(HWND dialog, int line, const char16_t* password) {
    UserSelectLine(GetDlgItem(dialog, 2103), line);
    UserType(GetDlgItem(dialog, 2112), password);
    UserClick(GetDlgItem(dialog, IDOK));
  }
  static void TypeIdAndPassword(HWND dialog, const char16_t* id, const char16_t* password) {
    UserType(GetDlgItem(dialog, 2104), id);
    UserType(GetDlgItem(dialog, 2112), password);
    UserClick(GetDlgItem(dialog, IDOK));
  }

  void RunScenarioTable();

  platform::testing::TempFolder scratch_;
  std::optional<devsim::testing::DevsimProcess> devsim_;
  platform::user::ScriptedMessageBoxes boxes_;
  platform::user::ScopedMessageBoxProvider boxes_in_force_{boxes_};
  ScriptedDialogUser user_;
  platform::user::ScopedDialogUser user_in_force_{user_};
  HWND owner_ = nullptr;
};

TEST_F(LoginWorkflowTest, AUserFromTheListLogsInAndIsStored) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kListFixture));
  std::vector<std::u16string> lines;
  LRESULT extent = 0;
  bool ok_without_selection_stays = false;
  user_.On(2001, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, 2103);
    for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
      WCHAR text[80] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.emplace_back(text);
    }
    extent = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    UserClick(GetDlgItem(dialog, IDOK));
    ok_without_selection_stays = IsWindowVisible(dialog) != FALSE;
    ChooseAndType(dialog, 0, u"secret");
  });
  USERINFOW user{};
  const WORD port = devsim_->http_port();
  EXPECT_TRUE(Login(port, FALSE, TRUE, &user, owner_));
  EXPECT_TRUE(user_.unexpected().empty());
  // A record without a display name shows its user name.
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"Alice Liddell", u"bob"}));
  // "Alice Liddell": 13 characters of 6 pixels, and 10 more.
  EXPECT_EQ(extent, 13 * 6 + 10);
  EXPECT_TRUE(ok_without_selection_stays);
  EXPECT_TRUE(BoxesShown().empty());
  // The list's display name is used: GETUSERINFO is not asked.
  EXPECT_EQ(CgisCalled(), (std::vector<std::string>{"GetMachineSettings.cgi", "GetUserList.cgi", "Authenticate.cgi"}));
  EXPECT_EQ(std::u16string(user.UserName), u"alice");
  EXPECT_EQ(std::u16string(user.DisplayName), u"Alice Liddell");
  EXPECT_EQ(std::u16string(user.UserGroup), u"Sales");
  EXPECT_EQ(Text(u"UserName"), u"alice");
  EXPECT_EQ(Text(u"DisplayName"), u"Alice Liddell");
  EXPECT_EQ(Text(u"UserGroup"), u"Sales");
  ASSERT_TRUE(Text(u"Password").has_value());
  EXPECT_NE(Text(u"Password"), u"secret");
  EXPECT_EQ(Dword(u"OptionFlags"), 0u);
  EXPECT_EQ(Dword(u"Recent Transfer"), static_cast<DWORD>(port) << 16);
}

// The scenarios of the login, each from a fresh device and user key; run
// headless and once more with the GTK view showing the dialogs.
void LoginWorkflowTest::RunScenarioTable() {
  struct Scenario {
    const char* name;
    const char* fixture;
    bool reachable;
    BOOL retry;
    BOOL save;
    std::function<void(ScriptedDialogUser&, WORD device_port)> script;
    std::vector<int> answers;  // the boxes' answers, in order
    BOOL result;
    DWORD last_error;
    std::vector<int> boxes;
    std::vector<std::string> cgis;
    bool recent_stored;
    const char16_t* stored_user;  // null: no UserName
  };
  const Scenario scenarios[] = {
      {"a refused password shows 10015 and the same dialog again", kListFixture, true, FALSE, TRUE,
       [](ScriptedDialogUser& user, WORD) {
         user.On(2001, [](HWND d) { ChooseAndType(d, 1, u"wrong"); });
         user.On(2001, [](HWND d) { ChooseAndType(d, 1, u"hunter2"); });
       },
       {IDOK}, TRUE, ERROR_SUCCESS, {10015},
       {"GetMachineSettings.cgi", "GetUserList.cgi", "Authenticate.cgi", "Authenticate.cgi"},
       true, u"bob"},
      {"cancel in the list", kListFixture, true, FALSE, TRUE,
       [](ScriptedDialogUser& user, WORD) { user.On(2001, [](HWND d) { UserClick(GetDlgItem(d, IDCANCEL)); }); },
       {}, FALSE, AUTHERR_CANCELLED, {}, {"GetMachineSettings.cgi", "GetUserList.cgi"}, true,
       nullptr},
      {"edit mode in network mode: ID typed, display name asked", kEditFixture, true, FALSE, TRUE,
       [](ScriptedDialogUser& user, WORD) {
         user.On(2002, [](HWND d) {
           // OK starts disabled until an ID is typed.
           EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
           // The fields hold 64 and 28 characters; the password is masked.
           EXPECT_EQ(SendMessageW(GetDlgItem(d, 2104), EM_GETLIMITTEXT, 0, 0), 64);
           EXPECT_EQ(SendMessageW(GetDlgItem(d, 2112), EM_GETLIMITTEXT, 0, 0), 28);
           EXPECT_EQ(SendMessageW(GetDlgItem(d, 2112), EM_GETPASSWORDCHAR, 0, 0), u'*');
           TypeIdAndPassword(d, u"alice", u"secret");
         });
       },
       {}, TRUE, ERROR_SUCCESS, {},
       {"GetMachineSettings.cgi", "GetUserList.cgi", "Authenticate.cgi", "GetUserInfo.cgi"}, true, u"alice"},
      {"no users and not edit mode", kEmptyFixture, true, FALSE, TRUE, [](ScriptedDialogUser&, WORD) {}, {IDOK},
       FALSE, ERROR_SUCCESS, {10017}, {"GetMachineSettings.cgi", "GetUserList.cgi"}, true, nullptr},
      {"silent device without retry", kListFixture, false, FALSE, TRUE, [](ScriptedDialogUser&, WORD) {}, {IDOK},
       FALSE, AUTHERR_COMMUNICATION, {10010}, {}, false, nullptr},
      {"silent device, the user declines to reconnect", kListFixture, false, TRUE, TRUE,
       [](ScriptedDialogUser&, WORD) {}, {IDNO}, FALSE, AUTHERR_COMMUNICATION, {10014}, {}, false, nullptr},
      {"silent device, the user corrects the port", kListFixture, false, TRUE, TRUE,
       [](ScriptedDialogUser& user, WORD device_port) {
         user.On(2000, [device_port](HWND d) {
           HWND http = GetDlgItem(d, 2100);
           SendMessageW(http, EM_SETSEL, 0, -1);
           std::u16string digits;
           for (char c : std::to_string(device_port)) digits.push_back(static_cast<char16_t>(c));
           UserType(http, digits);
           UserClick(GetDlgItem(d, IDOK));
         });
         user.On(2001, [](HWND d) { ChooseAndType(d, 0, u"secret"); });
       },
       {IDYES}, TRUE, ERROR_SUCCESS, {10014},
       {"GetMachineSettings.cgi", "GetUserList.cgi", "Authenticate.cgi"}, true, u"alice"},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    ASSERT_NO_FATAL_FAILURE(StartDevice(s.fixture));
    ScriptedDialogUser user;
    platform::user::ScopedDialogUser in_force(user);
    platform::user::ScriptedMessageBoxes boxes;
    platform::user::ScopedMessageBoxProvider boxes_in_force(boxes);
    for (int answer : s.answers) boxes.Answer(answer);
    s.script(user, devsim_->http_port());
    const platform::testing::RefusedLoopbackPort nobody;
    const WORD port = s.reachable ? devsim_->http_port() : nobody.port();
    SetLastError(0);
    const BOOL result = Login(port, s.retry, s.save, nullptr, owner_);
    const DWORD error = GetLastError();
    EXPECT_EQ(result, s.result);
    if (!s.result) {
      EXPECT_EQ(error, s.last_error);
    }
    std::vector<int> shown;
    for (const auto& box : boxes.shown()) shown.push_back(BoxId(box.text));
    EXPECT_EQ(shown, s.boxes);
    EXPECT_EQ(CgisCalled(), s.cgis);
    EXPECT_TRUE(user.unexpected().empty());
    EXPECT_EQ(user.unused(), 0u);
    // The port that answered is remembered, over HTTP.
    if (s.recent_stored) {
      EXPECT_EQ(Dword(u"Recent Transfer"), static_cast<DWORD>(devsim_->http_port()) << 16);
    } else {
      EXPECT_FALSE(Dword(u"Recent Transfer").has_value());
    }
    if (s.stored_user) {
      EXPECT_EQ(Text(u"UserName"), s.stored_user);
    } else {
      EXPECT_FALSE(Text(u"UserName").has_value());
    }
    // The next scenario starts from a clean device and key.
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    devsim_.reset();
    fs::remove_all(scratch_.path() / "requests");
  }
}

TEST_F(LoginWorkflowTest, ScenarioTable) { RunScenarioTable(); }

// The same scenarios with the dialogs shown on a display: the view changes
// nothing the dialogs, the boxes or the device see.
TEST_F(LoginWorkflowTest, ScenarioTableThroughTheGtkView) {
  platform::testing::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  display.KeepForTheProcess();
  ASSERT_TRUE(platform::user::UseDisplayWhenShown());
  RunScenarioTable();
  EXPECT_TRUE(platform::user::DisplayViewStarted());
  // The program's end, as the programs that show the dialogs end it.
  EXPECT_TRUE(platform::user::EndDisplayView());
}

TEST_F(LoginWorkflowTest, ANullOwnerIsRefusedBeforeAnythingHappens) {
  USERINFOW user{};
  boxes_.Answer(IDOK);
  SetLastError(0);
  EXPECT_FALSE(Login(80, FALSE, TRUE, &user, nullptr));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  // The parameter error's box, with no window as owner; no dialog was shown.
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].owner, nullptr);
  EXPECT_TRUE(user_.visited().empty());
  EXPECT_FALSE(Dword(u"Recent Transfer").has_value());
  // A handle that is no window is refused the same way.
  boxes_.Answer(IDOK);
  EXPECT_FALSE(Login(80, FALSE, TRUE, &user, reinterpret_cast<HWND>(0x7777)));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
}

}  // namespace
}  // namespace pellamy::testing

namespace pellamy::testing {
namespace {

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

void Retype(HWND edit, const char16_t* text) {
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  if (*text) {
    UserType(edit, text);
  } else {
    UserType(edit, u"\b");
  }
}

TEST_F(LoginWorkflowTest, CommunicationSettingsFollowTheOkRules) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kListFixture));
  boxes_.Answer(IDYES);
  struct Typed {
    const char16_t* text;
    bool ok;
  };
  constexpr Typed kTyped[] = {{u"0", false}, {u"", false}, {u"65535", true}, {u"65536", false}, {u"8080", true}};
  std::vector<std::string> failures;
  user_.On(2000, [&](HWND d) {
    HWND http = GetDlgItem(d, 2100), https = GetDlgItem(d, 2108), secure = GetDlgItem(d, 2102);
    // Prefilled from the port that did not answer, secure off.
    EXPECT_EQ(SendMessageW(secure, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(http));
    EXPECT_FALSE(IsWindowEnabled(https));
    for (const Typed& typed : kTyped) {
      Retype(http, typed.text);
      if (OkEnabled(d) != typed.ok) failures.push_back("http " + platform::Utf16ToUtf8(typed.text));
    }
    // Secure on with an empty HTTP edit fills it with 80; the HTTPS group takes over.
    Retype(http, u"");
    Retype(https, u"");
    UserClick(secure);
    WCHAR text[16];
    GetWindowTextW(http, text, 16);
    EXPECT_EQ(std::u16string(text), u"80");
    EXPECT_FALSE(IsWindowEnabled(http));
    EXPECT_TRUE(IsWindowEnabled(https));
    EXPECT_FALSE(OkEnabled(d));  // the HTTPS edit is empty
    // Secure off again with the HTTPS edit empty fills it with 443.
    UserClick(secure);
    GetWindowTextW(https, text, 16);
    EXPECT_EQ(std::u16string(text), u"443");
    EXPECT_TRUE(OkEnabled(d));  // the HTTP edit's 80
    // The edits take digits only, five at most.
    Retype(http, u"12a34567");
    GetWindowTextW(http, text, 16);
    EXPECT_EQ(std::u16string(text), u"12345");
    UserClick(GetDlgItem(d, IDCANCEL));
  });
  const platform::testing::RefusedLoopbackPort nobody;
  EXPECT_FALSE(Login(nobody.port(), TRUE, TRUE, nullptr, owner_));
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_TRUE(user_.unexpected().empty());
}

TEST_F(LoginWorkflowTest, APrinterWithoutSecureCommunicationIsNeverAskedToUseIt) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kListFixture));
  // The caller asks for SSL on the device's HTTP port; wSSLDisabled wins,
  // so the device answers over HTTP.
  std::u16string printer = u"Fax";
  AUTHENTICATE_EX request{};
  request.dwFlags = AUTHEX_SSL_SETTING;
  request.pPrinterName = printer.data();
  request.wSSLDisabled = 1;
  user_.On(2001, [](HWND d) { ChooseAndType(d, 0, u"secret"); });
  auto open = Export<PFN_OpenAuthenticationDialogEx>("OpenAuthenticationDialogExW");
  EXPECT_TRUE(open(&request, owner_, devsim_->http_port(), TRUE, FALSE, TRUE, nullptr));
  EXPECT_EQ(Dword(u"Recent Transfer"), static_cast<DWORD>(devsim_->http_port()) << 16);

  // Communication Settings offers no secure switch for such a printer.
  boxes_.Answer(IDYES);
  bool secure_enabled = true;
  user_.On(2000, [&](HWND d) {
    secure_enabled = IsWindowEnabled(GetDlgItem(d, 2102)) != FALSE;
    UserClick(GetDlgItem(d, IDCANCEL));
  });
  const platform::testing::RefusedLoopbackPort nobody;
  EXPECT_FALSE(open(&request, owner_, nobody.port(), TRUE, TRUE, TRUE, nullptr));
  EXPECT_FALSE(secure_enabled);
  EXPECT_TRUE(user_.unexpected().empty());
}

}  // namespace
}  // namespace pellamy::testing
