// The send dialog as the user meets it, headless, against devsim: the
// program's send mode opens the window, the worker fills the lists from the
// device, the user picks destinations and options and presses Send, Cancel,
// Save Setting, Delete or Clear; what the job pipe receives and what the
// windows show is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "about_dialog.h"
#include "device_test_fixture.h"
#include "dorvisk_app.h"
#include "dorvisk_view.h"
#include "job_pipe_recorder.h"
#include "main_frame.h"
#include "platform/user/control_messages.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog_user.h"
#include "platform/user/menu.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "stored_login.h"
#include "window_text.h"

namespace dorvisk::testing {
namespace {

using platform::user::ScopedDialogUser;
using platform::user::ScopedMessageBoxProvider;
using platform::user::ScriptedDialogUser;
using platform::user::ScriptedMessageBoxes;
using platform::user::UserClick;
using platform::user::UserClickRow;
using platform::user::UserSelectTab;
using platform::user::UserType;

constexpr char16_t kQueue[] = u"Fax";
constexpr char16_t kGuid[] = u"{5B0C2E71-9A3D-4F6E-8B21-C47D90E1A356}";

// The stored user's books: two personal entries, a shared one, a group and
// two cover pages.
// Aoki, the personal entry both devices hold.
constexpr char kAokiEntry[] = R"([address]
book = personal
owner = alice
id = 11
name = Aoki
name_kana = あおき
fax = 0311110000
)";

const std::string kDevice = std::string(kStoredLoginUser) + kAokiEntry + R"([address]
book = personal
owner = alice
id = 12
name = Baba
name_kana = ばば
mail = baba@example.com
[address]
book = shared
id = 21
name = Chiba
name_kana = ちば
fax = 0322220000
[group]
book = personal
owner = alice
name = Team
fax_id = 11
mail_cc_id = 12
)" + kTwoSharedCoverPages;

const std::string kDeviceWithoutGroups = std::string(kStoredLoginUser) + kAokiEntry;

std::u16string CellText(HWND list, int row, int column) {
  char16_t text[256] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

class SendView : public DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(pellamy::testing::AddTcpPort(u"Device", u"127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(pellamy::testing::AddQueue(kQueue, u"Device", kGuid));
    ASSERT_NO_FATAL_FAILURE(pellamy::testing::StoreUser(DORVISK_TEST_CODEC, pellamy::testing::UserKeyOf(kGuid)));
  }

  // Starts the program in send mode as the driver does; its worker begins
  // to fetch, the message loop has not run yet.
  void Launch(const std::string& device) {
    ASSERT_NO_FATAL_FAILURE(StartDevice(device));
    app_ = std::make_unique<CDorviskApp>();
    ended_ = false;
    CCmdLineInfo info;
    info.m_sDriverName = kQueue;
    info.m_nHttpPort = port();
    ASSERT_TRUE(app_->Start(info));
    view_ = DYNAMIC_DOWNCAST(CDorviskView, static_cast<CFrameWnd*>(app_->m_pMainWnd)->GetActiveView());
    ASSERT_NE(view_, nullptr);
  }

  // Opens the send dialog as the driver starts it and lets the worker fill
  // the lists; checks that Send stays disabled while it works.
  void Open(const std::string& device = kDevice) {
    ASSERT_NO_FATAL_FAILURE(Launch(device));
    const bool done = PumpUntil([&] {
      if (view_->IsBusy()) {
        send_enabled_while_busy_ |= IsWindowEnabled(Item(IDC_VIEW_SEND)) != FALSE;
        cursor_while_busy_ = GetCursor();
      }
      return view_->m_bDeviceDataDone != FALSE;
    });
    ASSERT_TRUE(done) << "the message loop ended before the device data came";
  }

  // Runs the message loop as the program does until `done` holds; false
  // when the loop's end (WM_QUIT) comes first.
  template <typename Done>
  bool PumpUntil(Done done) {
    MSG msg{};
    while (!done()) {
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        if (!CWnd::WalkPreTranslateTree(&msg)) DispatchMessageW(&msg);
      } else {
        WaitMessage();
      }
    }
    return true;
  }

  // The program's end once its window has closed: its message loop takes
  // what is left up to WM_QUIT, then the application's ExitInstance runs.
  void EndProgram() {
    TakeMessagesToTheQuit();
    app_->ExitInstance();
  }

  // The message loop's last turns after the window closed.
  void TakeMessagesToTheQuit() {
    ended_ = true;
    MSG msg{};
    bool quit = false;
    while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
      } else if (!CWnd::WalkPreTranslateTree(&msg)) {
        DispatchMessageW(&msg);
      }
    }
    EXPECT_TRUE(quit) << "the closed window ends the message loop";
  }

  // A program whose window closed ends as its run would, so that its quit
  // does not end the next one's loop.
  void TearDown() override {
    if (app_ && app_->m_pMainWnd == nullptr && !ended_) EndProgram();
  }

  HWND Item(int id) const { return GetDlgItem(view_->m_hWnd, id); }
  HWND List(int list) const { return view_->List(list)->m_hWnd; }
  HWND PageItem(int id) const { return GetDlgItem(view_->m_AddrDlg.m_hWnd, id); }
  HWND EtcItem(int id) const { return GetDlgItem(view_->m_EtcDlg.m_hWnd, id); }

  // Finds the address-book entry named `name` in the page's tab lists and
  // selects it there.
  HWND SelectEntry(const std::u16string& name) {
    HWND tabs = PageItem(1016);
    for (int tab = 0; tab < 16; ++tab) {
      HWND list = GetDlgItem(tabs, 5001 + tab);
      if (list == nullptr) continue;
      for (int row = 0; row < Rows(list); ++row) {
        for (int column = 0; column < 12; ++column) {
          if (CellText(list, row, column) != name) continue;
          UserSelectTab(tabs, tab);
          UserClickRow(list, row);
          return list;
        }
      }
    }
    ADD_FAILURE() << "no entry of that name";
    return nullptr;
  }

  ScriptedDialogUser user_;
  ScopedDialogUser user_scope_{user_};
  std::unique_ptr<CDorviskApp> app_;
  std::unique_ptr<CDorviskApp> earlier_;
  CDorviskView* view_ = nullptr;
  bool ended_ = false;
  bool send_enabled_while_busy_ = false;
  HCURSOR cursor_while_busy_ = nullptr;
};

TEST_F(SendView, TheChosenDestinationsCoverPageAndSubjectReachTheJob) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_FALSE(send_enabled_while_busy_) << "Send waits for the address books";
  EXPECT_EQ(cursor_while_busy_, LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_TRUE(IsWindowVisible(List(kGroupList))) << "the device has groups";

  SelectEntry(u"Aoki");
  UserClick(PageItem(1038));  // FAX >
  SelectEntry(u"Baba");
  UserClick(PageItem(1039));  // TO >
  UserType(PageItem(1030), u"0312345678");
  UserClick(PageItem(1038));
  EXPECT_EQ(Rows(List(kFaxList)), 2);
  EXPECT_EQ(Rows(List(kToList)), 1);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_VIEW_SEND)));

  UserSelectTab(Item(IDC_VIEW_TAB), 1);
  EXPECT_TRUE(IsWindowVisible(view_->m_EtcDlg.m_hWnd));
  UserClick(EtcItem(IDC_ETC_ATTACH));
  SendMessageW(EtcItem(IDC_ETC_COVER_LIST), CB_SETCURSEL, 1, 0);
  UserType(EtcItem(IDC_ETC_SUBJECT), u"Quarterly figures");
  UserClick(Item(IDC_VIEW_SEND));

  const std::string bytes = pipe.Bytes();
  ASSERT_EQ(bytes.rfind("Ok\r\n", 0), 0u) << bytes;
  const std::size_t line_end = bytes.find("\r\n", 4);
  ASSERT_NE(line_end, std::string::npos);
  const std::string block = bytes.substr(line_end + 2);
  EXPECT_EQ(std::to_string(block.size()), bytes.substr(4, line_end - 4)) << "the size line counts the block";
  EXPECT_NE(block.find("0312345678"), std::string::npos) << "the typed number";
  EXPECT_NE(block.find("Quarterly figures"), std::string::npos) << "the subject";
  EXPECT_NE(block.find("11"), std::string::npos) << "the registered entry's ID";
  EXPECT_EQ(app_->m_pMainWnd, nullptr) << "Send closes the program's window";
}

// The lists' places are pixels of the view at Windows's dialog font; at
// this platform's font the view is laid out smaller, and the lists must still
// lie inside the frame of the destinations, each under its label, their
// columns filling them.
TEST_F(SendView, TheDestinationListsLieInsideTheirFrameUnderTheirLabels) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  auto place = [this](HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, view_->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  RECT client{};
  GetClientRect(view_->m_hWnd, &client);
  const RECT frame = place(Item(1002));
  const int labels[kDestinationListCount] = {1003, 1004, 1005, 1006, 2300};
  for (int i = 0; i < kDestinationListCount; ++i) {
    const RECT list = place(List(i));
    EXPECT_GT(list.left, frame.left) << i;
    EXPECT_LT(list.right, frame.right) << i;
    EXPECT_LE(list.right, client.right) << i;
    EXPECT_GT(list.top, frame.top) << i;
    EXPECT_LT(list.bottom, frame.bottom) << i;
    // With the group list shown each list gives up a share of its height
    // and moves up with its label: the label stays on top of it.
    EXPECT_GT(list.top, place(Item(labels[i])).top) << i << ": the list covers its label";
    if (i + 1 < kDestinationListCount) {
      EXPECT_LE(list.bottom, place(List(i + 1)).top) << i;
      EXPECT_LE(list.bottom, place(Item(labels[i + 1])).top) << i;
    }
    int columns = 0;
    for (int column = 0; column < __TAG_AI__::kFieldCount; ++column) {
      columns += static_cast<int>(SendMessageW(List(i), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    }
    EXPECT_EQ(columns, list.right - list.left) << i;
  }
  UserClick(Item(IDC_VIEW_CANCEL));
  EXPECT_EQ(pipe.Bytes(), "Cancel");
}

TEST_F(SendView, CancelTellsTheJobAndClosesTheWindow) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  UserClick(Item(IDC_VIEW_CANCEL));
  EXPECT_EQ(pipe.Bytes(), "Cancel");
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
}

TEST_F(SendView, SavedSettingsComeBackAtTheNextStart) {
  {
    JobPipeRecorder pipe;
    ASSERT_NO_FATAL_FAILURE(Open());
    UserType(PageItem(1030), u"0399998888");
    UserClick(PageItem(1038));
    UserSelectTab(Item(IDC_VIEW_TAB), 1);
    UserClick(EtcItem(IDC_ETC_PDF));
    UserClick(Item(IDC_VIEW_SAVE));
    UserClick(Item(IDC_VIEW_CANCEL));
    EndProgram();
  }
  // The first run's application stays until the test ends, as its process
  // would have outlived its window.
  earlier_ = std::move(app_);
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Rows(List(kFaxList)), 1);
  EXPECT_EQ(view_->List(kFaxList)->GetItemRecord(0).m_sFaxNumber, CString(u"0399998888"));
  EXPECT_EQ(view_->m_AddrDlg.m_nFaxManual, 1) << "a saved typed number counts as typed";
  EXPECT_EQ(view_->m_EtcDlg.m_nFileFormat, 2);
  UserClick(Item(IDC_VIEW_CANCEL));
}

// The program ends before its worker was answered once: the end answers
// the worker and waits for it, which stops asking the device, shows no box
// and ends the busy state of every window, before the application object,
// which it writes, goes.
TEST_F(SendView, TheProgramsEndWaitsForItsWorker) {
  JobPipeRecorder pipe;
  ScriptedMessageBoxes boxes;
  ScopedMessageBoxProvider boxes_in_force(boxes);
  ASSERT_NO_FATAL_FAILURE(Launch(kDevice));
  app_->ExitInstance();
  EXPECT_TRUE(view_->m_bDeviceDataDone) << "the worker had not ended";
  EXPECT_FALSE(view_->IsBusy());
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_VIEW_CANCEL)));
  EXPECT_TRUE(boxes.shown().empty()) << "a cancelled fetch is no failure to show";
  // The program's end ran already: its window goes, its loop ends.
  app_->m_pMainWnd->DestroyWindow();
  TakeMessagesToTheQuit();
}

TEST_F(SendView, DeleteRemovesTheSelectedRowsOfEveryListAndRecounts) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  UserType(PageItem(1030), u"0311112222");
  UserClick(PageItem(1038));
  UserType(PageItem(1032), u"x@example.com");
  UserClick(PageItem(1040));  // CC >
  SelectEntry(u"Aoki");
  UserClick(PageItem(1038));
  EXPECT_EQ(view_->m_AddrDlg.m_nFaxManual, 1);
  EXPECT_EQ(view_->m_AddrDlg.m_nMailManual, 1);
  UserClickRow(List(kFaxList), 0);
  UserClickRow(List(kCcList), 0);
  UserClick(Item(IDC_VIEW_DELETE));
  EXPECT_EQ(Rows(List(kFaxList)), 1);
  EXPECT_EQ(Rows(List(kCcList)), 0);
  const int typed_left = view_->List(kFaxList)->GetItemRecord(0).m_sId == CString(kTypedItemId) ? 1 : 0;
  EXPECT_EQ(view_->m_AddrDlg.m_nFaxManual, typed_left);
  EXPECT_EQ(view_->m_AddrDlg.m_nMailManual, 0);
  UserClick(Item(IDC_VIEW_CANCEL));
}

TEST_F(SendView, ClearEmptiesTheListsAndPutsTheOtherSettingsBack) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  UserType(PageItem(1030), u"0311112222");
  UserClick(PageItem(1038));
  UserSelectTab(Item(IDC_VIEW_TAB), 1);
  UserClick(EtcItem(IDC_ETC_PDF));
  UserClick(EtcItem(IDC_ETC_REPORT_ON));
  UserClick(Item(IDC_VIEW_CLEAR));
  for (int list = 0; list < kDestinationListCount; ++list) EXPECT_EQ(Rows(List(list)), 0) << list;
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_VIEW_SEND)));
  EXPECT_EQ(IsDlgButtonChecked(view_->m_EtcDlg.m_hWnd, IDC_ETC_TIFF), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(view_->m_EtcDlg.m_hWnd, IDC_ETC_REPORT_OFF), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(view_->m_AddrDlg.m_nFaxManual, 0);
  // Send with nothing listed does nothing: the window stays.
  SendMessageW(view_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIEW_SEND, BN_CLICKED), 0);
  EXPECT_NE(app_->m_pMainWnd, nullptr);
  UserClick(Item(IDC_VIEW_CANCEL));
}

TEST_F(SendView, WithoutGroupsTheGroupListStaysHiddenAndTheListsKeepTheirHeight) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open(kDeviceWithoutGroups));
  EXPECT_FALSE(IsWindowVisible(List(kGroupList)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_VIEW_GROUP_LABEL)));
  RECT fax{};
  GetWindowRect(List(kFaxList), &fax);
  EXPECT_EQ(fax.bottom - fax.top, 105);
  UserClick(Item(IDC_VIEW_CANCEL));
}

TEST_F(SendView, TheFramesSystemMenuHasTheAboutItemAndIsFixedSize) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  HWND frame = app_->m_pMainWnd->m_hWnd;
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(frame, GWL_STYLE)) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
  HMENU menu = GetSystemMenu(frame, FALSE);
  EXPECT_NE(GetMenuState(menu, IDM_ABOUTBOX, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(TextOf(frame), kQueue) << "the printer's name is the title";
  platform::user::UserClose(frame);
  EXPECT_EQ(pipe.Bytes(), "Cancel") << "closing the window cancels the job";
}

// The About command reaches the application through the frame, as the
// system menu's item reaches the frame: each shows the about box once.
TEST_F(SendView, TheAboutCommandAndTheSystemMenusItemEachShowTheAboutBox) {
  JobPipeRecorder pipe;
  ASSERT_NO_FATAL_FAILURE(Open());
  HWND frame = app_->m_pMainWnd->m_hWnd;
  auto close_about = [](HWND about) { UserClick(GetDlgItem(about, IDOK)); };
  auto about_boxes = [this] {
    const std::vector<WORD> visited = user_.visited();
    return std::count(visited.begin(), visited.end(), static_cast<WORD>(IDD_ABOUTBOX));
  };
  user_.On(IDD_ABOUTBOX, close_about);
  SendMessageW(frame, WM_COMMAND, MAKEWPARAM(ID_APP_ABOUT, 0), 0);
  EXPECT_EQ(about_boxes(), 1);
  user_.On(IDD_ABOUTBOX, close_about);
  SendMessageW(frame, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  EXPECT_EQ(about_boxes(), 2);
  EXPECT_TRUE(user_.unexpected().empty());
  UserClick(Item(IDC_VIEW_CANCEL));
  EXPECT_EQ(pipe.Bytes(), "Cancel");
}

}  // namespace
}  // namespace dorvisk::testing
