// The send view's worker thread against devsim: the messages it sends the
// windows (headless windows of the test's own thread, which pumps them) in
// their order around the cover-page and address-book fetches, what reaches
// the controls, the error box, and a cancel while the worker runs.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device_test_fixture.h"
#include "platform/user/control_messages.h"
#include "dorvisk/device_worker.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace dorvisk::testing {
namespace {

const std::string kDevice = std::string(R"([user]
name = alice
password = secret
[address]
book = personal
owner = alice
id = 1
name = One
[address]
book = shared
id = 2
name = Two
[group]
book = shared
name = Everyone
fax_id = 1,2
)") + kTwoSharedCoverPages;

// What the windows received, one line a message, in order.
std::vector<std::string> g_received;
std::map<HWND, std::string> g_names;
std::map<HWND, int> g_positions;  // the progress bar's position
DeviceData* g_cancel_on_start = nullptr;

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const std::string& name = g_names[window];
  auto line = [&](const std::string& what) { g_received.push_back(name + " " + what); };
  // The progress bar's messages share their codes with the private ones.
  if (name == "progress") {
    switch (message) {
      case PBM_SETRANGE: line("range " + std::to_string(lparam)); return 0;
      case PBM_GETPOS: return g_positions[window];
      case PBM_SETPOS:
        g_positions[window] = static_cast<int>(wparam);
        line("pos " + std::to_string(wparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
  switch (message) {
    case kMsgAddressBusy: case kMsgAddressIdle: case kMsgCoverBusy: case kMsgCoverIdle:
      line("WM_USER+" + std::to_string(message - WM_USER) + " " + std::to_string(wparam) + " " +
           std::to_string(lparam));
      if (message == kMsgCoverBusy && name == "frame" && g_cancel_on_start) g_cancel_on_start->RequestCancel();
      if (message == kMsgAddressIdle && name == "frame") PostQuitMessage(0);
      return 1;
    case CB_RESETCONTENT: line("reset"); return 0;
    case CB_INSERTSTRING:
      line("insert " + std::to_string(static_cast<int>(wparam)) + " " +
           Narrow(reinterpret_cast<const char16_t*>(lparam)));
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class NoBoxes final : public platform::user::MessageBoxProvider {
 public:
  std::optional<int> Show(const platform::user::MessageBoxRequest& request) override {
    g_received.push_back("box " + Narrow(request.caption.c_str()) + ": " + Narrow(request.text.c_str()));
    return IDOK;
  }
};

class DeviceWorker : public DeviceTest {
 protected:
  void SetUp() override {
    g_received.clear();
    g_names.clear();
    g_positions.clear();
    g_cancel_on_start = nullptr;
    // One class for the process (each case may share it when run together).
    static const ATOM registered = [] {
      WNDCLASSW window_class{};
      window_class.lpfnWndProc = RecordingProc;
      window_class.lpszClassName = u"DorviskTestWindow";
      return RegisterClassW(&window_class);
    }();
    ASSERT_NE(registered, 0);
    for (const char* name : {"frame", "view", "addr", "etc"}) windows_[name] = Make(name, nullptr, 0);
    Make("progress", windows_["addr"], kAddressProgressId);
    Make("combo", windows_["etc"], kCoverPageListId);
    data_.m_strUserName = u"alice";
    data_.m_strPassword = u"secret";
    data_.m_strAppTitle = u"Dorvisk";
    data_.m_strAuthFailureText = u"refused";
    data_.m_strCommFailureText = u"no device";
  }

  HWND Make(const char* name, HWND parent, int id) {
    HWND window = CreateWindowExW(0, u"DorviskTestWindow", u"", parent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 10, 10,
                                  parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    g_names[window] = name;
    return window;
  }

  // Starts the worker and pumps the test thread's messages until the frame
  // hears that the address books are done.
  void RunWorker(int cover_page_index) {
    auto* block = new DeviceWorkerBlock{cover_page_index, windows_["frame"], windows_["view"], windows_["addr"],
                                        windows_["etc"], &data_};
    ASSERT_TRUE(StartDeviceWorker(block));
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }

  void Aim() {
    data_.m_strIPAddress = u"127.0.0.1";
    data_.m_wPort = port();
  }

  std::map<std::string, HWND> windows_;
  DeviceData data_;
  NoBoxes boxes_;
  platform::user::ScopedMessageBoxProvider in_force_{boxes_};
};

TEST_F(DeviceWorker, TellsTheWindowsAroundEachFetchInOrder) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  Aim();
  RunWorker(7);
  const std::vector<std::string> expected = {
      "frame WM_USER+3 0 0", "view WM_USER+3 0 0", "etc WM_USER+3 0 0",
      "combo reset", "combo insert -1 Plain", "combo insert -1 Urgent",
      "addr WM_USER+4 0 0", "etc WM_USER+4 0 7",
      "view WM_USER+4 0 0", "frame WM_USER+4 0 0",
      "frame WM_USER+1 0 0", "view WM_USER+1 0 0", "addr WM_USER+1 0 0",
      "progress range " + std::to_string(MAKELPARAM(0, 2000)),
      "progress pos 1", "progress pos 2", "progress pos 3",
      "progress pos 2000",
      "addr WM_USER+2 1 7", "view WM_USER+2 0 0", "frame WM_USER+2 0 0",
  };
  EXPECT_EQ(g_received, expected);
  EXPECT_EQ(data_.m_nCoverPageCount, 2);
  EXPECT_EQ(data_.m_AddrList[0].GetCount(), 1);
  EXPECT_EQ(data_.m_AddrList[1].GetCount(), 2);  // the shared entry and its group
  EXPECT_TRUE(data_.m_bGroupList);
}

TEST_F(DeviceWorker, ARefusedUserGetsTheRefusalBoxAndAFailedFetch) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  Aim();
  data_.m_strPassword = u"wrong";
  RunWorker(0);
  ASSERT_GE(g_received.size(), 4u);
  EXPECT_EQ(g_received[g_received.size() - 4], "box Dorvisk: refused");
  EXPECT_EQ(g_received[g_received.size() - 3], "addr WM_USER+2 0 0");
  // The refused personal book skips the shared one; the groups are still asked.
  EXPECT_EQ(Requests(), 1 + 1 + 2);
  EXPECT_FALSE(data_.m_bGroupList);
}

TEST_F(DeviceWorker, WithoutADeviceAddressNothingIsSentAndTheFailureIsShown) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  RunWorker(0);
  EXPECT_EQ(Requests(), 0);
  ASSERT_GE(g_received.size(), 4u);
  EXPECT_EQ(g_received[g_received.size() - 4], "box Dorvisk: no device");
  EXPECT_EQ(g_received[g_received.size() - 3], "addr WM_USER+2 0 0");
}

TEST_F(DeviceWorker, ACancelWhileTheWorkerRunsSendsNoRequestButEndsEveryBracket) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  Aim();
  g_cancel_on_start = &data_;
  RunWorker(3);
  const std::vector<std::string> expected = {
      "frame WM_USER+3 0 0", "view WM_USER+3 0 0", "etc WM_USER+3 0 0",
      "combo reset",
      "addr WM_USER+4 0 0", "etc WM_USER+4 0 3",
      "view WM_USER+4 0 0", "frame WM_USER+4 0 0",
      "frame WM_USER+1 0 0", "view WM_USER+1 0 0", "addr WM_USER+1 0 0",
      "progress range " + std::to_string(MAKELPARAM(0, 2000)),
      "addr WM_USER+2 0 3", "view WM_USER+2 0 0", "frame WM_USER+2 0 0",
  };
  EXPECT_EQ(g_received, expected);
  EXPECT_EQ(Requests(), 0);
}

// The owner ends its data before the windows' thread has answered the
// worker once: EndDeviceWorkers answers the worker's messages, cancels the
// fetches and returns only after the worker's last step, so the data can go
// at once (a later use of it would be a read of freed memory).
TEST_F(DeviceWorker, EndingTheWorkersDeliversTheirMessagesAndWaitsForTheirEnd) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  auto data = std::make_unique<DeviceData>();
  data->m_strIPAddress = u"127.0.0.1";
  data->m_wPort = port();
  ASSERT_TRUE(StartDeviceWorker(new DeviceWorkerBlock{4, windows_["frame"], windows_["view"], windows_["addr"],
                                                      windows_["etc"], data.get()}));
  EndDeviceWorkers(*data);
  data.reset();
  const std::vector<std::string> expected = {
      "frame WM_USER+3 0 0", "view WM_USER+3 0 0", "etc WM_USER+3 0 0",
      "combo reset",
      "addr WM_USER+4 0 0", "etc WM_USER+4 0 4",
      "view WM_USER+4 0 0", "frame WM_USER+4 0 0",
      "frame WM_USER+1 0 0", "view WM_USER+1 0 0", "addr WM_USER+1 0 0",
      "progress range " + std::to_string(MAKELPARAM(0, 2000)),
      "addr WM_USER+2 0 4", "view WM_USER+2 0 0", "frame WM_USER+2 0 0",
  };
  EXPECT_EQ(g_received, expected) << "every bracket ends, no box";
  EXPECT_EQ(Requests(), 0);
  // The frame's quit at its WM_USER+2 is all the queue holds: the wait
  // leaves no message of its own there.
  MSG left{};
  ASSERT_TRUE(PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(left.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace dorvisk::testing
