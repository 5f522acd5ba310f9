// The program's fetch on a machine whose driver folder lacks the
// authentication library, though the queue and a stored login are there:
// the dialog goes on without user and device, and no device fetch posts a
// request anywhere (not to the queue's device, not to a made-up local one),
// the address books failing as a lost device does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "brimlet/utilities.h"
#include "device_test_fixture.h"
#include "dorvisk/device_data.h"
#include "platform/user/message_box.h"
#include "stored_login.h"

namespace dorvisk::testing {
namespace {

constexpr char16_t kGuid[] = u"{3E1A6F20-58B4-4C7D-A1F2-6D0B9E83C514}";

constexpr const char* kDevice = kStoredLoginWithOneEntry;

class RecordedBoxes final : public platform::user::MessageBoxProvider {
 public:
  std::optional<int> Show(const platform::user::MessageBoxRequest& request) override {
    texts.push_back(request.text);
    return IDOK;
  }
  std::vector<std::u16string> texts;
};

// The loader in use is the copy in this program's folder, which holds no
// Pellamy, and not the one of the build's output folder.
TEST(WithoutPellamy, TheLibraryIsNotBesideTheLoaderButTheOthersAre) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&LoadLibraryMyF), &info), 0);
  const std::filesystem::path beside = std::filesystem::path(info.dli_fname).parent_path();
  ASSERT_NE(std::filesystem::canonical(beside),
            std::filesystem::canonical(std::filesystem::path(DORVISK_TEST_CODEC).parent_path()));
  EXPECT_FALSE(std::filesystem::exists(beside / "Pellamy.so"));
  EXPECT_TRUE(std::filesystem::exists(beside / "Brimlet.so"));
  EXPECT_TRUE(std::filesystem::exists(beside / "Trennic.so"));
}

class FetchWithoutPellamy : public DeviceTest {};

TEST_F(FetchWithoutPellamy, TheDialogGoesOnEmptyAndNothingIsPosted) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  ASSERT_NO_FATAL_FAILURE(pellamy::testing::AddTcpPort(u"Device", u"127.0.0.1"));
  ASSERT_NO_FATAL_FAILURE(pellamy::testing::AddQueue(u"Fax", u"Device", kGuid));
  ASSERT_NO_FATAL_FAILURE(pellamy::testing::StoreUser(DORVISK_TEST_CODEC, pellamy::testing::UserKeyOf(kGuid)));
  RecordedBoxes boxes;
  platform::user::ScopedMessageBoxProvider in_force(boxes);
  DeviceData data;
  data.m_strPrinterName = u"Fax";
  data.m_wPort = port();  // the device's port from the command line: only the address is missing
  data.m_strAppTitle = u"Dorvisk";
  data.m_strAuthFailureText = u"refused";
  data.m_strCommFailureText = u"no device";

  ASSERT_TRUE(data.GetUserInfoAndPriIPAddress());
  EXPECT_TRUE(data.m_strUserName.IsEmpty());
  EXPECT_TRUE(data.m_strPassword.IsEmpty());
  EXPECT_TRUE(data.m_strIPAddress.IsEmpty());

  EXPECT_FALSE(data.RecvAddressInfo(nullptr));
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"no device"});
  EXPECT_EQ(data.m_AddrList[0].GetCount(), 0);
  EXPECT_EQ(Requests(), 0);
}

}  // namespace
}  // namespace dorvisk::testing
