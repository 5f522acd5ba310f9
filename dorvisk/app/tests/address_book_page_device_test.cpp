// The address-book page against devsim: a failed first fetch offers Retry,
// whose worker fetches the books from the device through the windows'
// messages; the entries land in their tabs and go to the destination lists
// as the user picks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address_book_page.h"
#include "address_page_host.h"
#include "device_test_fixture.h"
#include "dorvisk/device_worker.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_queue.h"

namespace dorvisk::testing {
namespace {

using platform::user::UserClick;
using Names = std::vector<std::u16string>;

constexpr char kDevice[] = R"([user]
name = alice
password = secret
[address]
book = personal
owner = alice
id = 1
name = Quinn
name_kana = quinn
fax = 03-1111
[address]
book = personal
owner = alice
id = 2
name = Adams
name_kana = adams
mail = adams@example.com
[address]
book = personal
owner = alice
id = 3
name = Baker
name_kana = baker
fax = 03-2222
[address]
book = shared
id = 4
name = Shared One
name_kana = shared
fax = 03-4444
[group]
book = shared
name = Everyone
fax_id = 1,3
)";

class AddressPageDevice : public DeviceTest {};

TEST_F(AddressPageDevice, RetryFetchesTheBooksIntoTheTabsAndThePicksIntoTheLists) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  root_.WriteMachineIni("CountryCode=81\n");
  AddressPageHost host(false);
  CDorviskApp& app = host.app();
  app.m_strUserName = u"alice";
  app.m_strPassword = u"secret";
  app.m_strIPAddress = u"127.0.0.1";
  app.m_wPort = port();
  app.m_strAppTitle = u"Dorvisk";

  // The fetch at start-up failed; the page offers to fetch again.
  host.page().SendMessage(kMsgAddressBusy);
  host.page().SendMessage(kMsgAddressIdle, 0, 0);
  ASSERT_TRUE(IsWindowVisible(host.item(IDC_RETRY)));
  UserClick(host.item(IDC_RETRY));
  EXPECT_FALSE(IsWindowVisible(host.item(IDC_RETRY)));
  // The worker's messages run here; the frame hears the last one.
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);

  EXPECT_FALSE(IsWindowVisible(host.item(kAddressProgressId)));
  EXPECT_EQ(host.TabNames(0), (Names{u"Adams", u"Baker"}));
  EXPECT_EQ(host.TabNames(5), Names{u"Quinn"});
  ASSERT_EQ(host.page().TabCount(), 11);  // the device has groups
  EXPECT_EQ(host.TabNames(10), Names{});  // the personal book holds none

  // Both entries of ABC to FAX: the one without a fax number is skipped.
  host.page().TabList(0)->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  UserClick(host.item(IDC_ADD_FAX));
  ASSERT_EQ(host.DestinationNames(0), Names{u"Baker"});
  EXPECT_EQ(host.destinations(0).GetItemRecord(0).m_sId, CString(u"3"));
  EXPECT_EQ(host.destinations(0).GetItemRecord(0).m_sFaxNumber, CString(u"03-2222"));

  // The shared book with its group.
  UserClick(host.item(IDC_SHARED));
  EXPECT_EQ(host.TabNames(5), Names{u"Shared One"});
  EXPECT_EQ(host.TabNames(10), Names{u"Everyone"});
}

}  // namespace
}  // namespace dorvisk::testing
