// The libraries the library loads by bare name when its own folder lacks
// them come from the driver folder, never from the current directory: a
// Trennic.so or Fennor.so planted there is not loaded.
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "device_fixture.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"

namespace pellamy::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kFixture[] = R"([user]
name = alice
password = wonder
)";

class BareNameLoadTest : public DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulator(kFixture));
    // The library in a folder of its own, so that its module folder lacks
    // both libraries and the bare names are looked for.
    const fs::path own = own_folder_.path();
    fs::copy_file(PELLAMY_LIBRARY, own / "Pellamy.so");
    fs::copy_file(fs::path(PELLAMY_LIBRARY).parent_path() / "libplatform_user.so", own / "libplatform_user.so");
    fs::create_directories(DriverFolder());
    // The current directory holds both, as a user's download folder might.
    PlantIn(planted_.path());
    ASSERT_TRUE(getcwd(saved_cwd_, sizeof saved_cwd_) != nullptr);
    ASSERT_EQ(chdir(planted_.path().c_str()), 0);
    module_ = LoadLibraryW(platform::FromPath(own / "Pellamy.so").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    DeviceTest::TearDown();
    if (saved_cwd_[0] != '\0') {
      EXPECT_EQ(chdir(saved_cwd_), 0);
    }
  }
  static void PlantIn(const fs::path& folder) {
    const fs::path trennic(PELLAMY_TEST_TRENNIC);
    fs::copy_file(trennic, folder / "Trennic.so", fs::copy_options::overwrite_existing);
    fs::copy_file(trennic.parent_path() / "libplatform_inet.so", folder / "libplatform_inet.so",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(PELLAMY_TEST_CODEC, folder / "Fennor.so", fs::copy_options::overwrite_existing);
  }
  PUSERINFOW List(DWORD& count) {
    return Export<PFN_GetUserInfoListFromIPAddressW>("GetUserInfoListFromIPAddressW")(u"127.0.0.1",
                                                                                       devsim_.http_port(), FALSE,
                                                                                       &count);
  }
  BOOL PasswordOfAlice() {
    WCHAR buffer[36]{};
    DWORD needed = 0;
    return Export<PFN_GetUserPasswordW>("GetUserPasswordW")(kDeviceQueue, u"alice", buffer, sizeof buffer, &needed);
  }

  platform::testing::TempFolder own_folder_;
  platform::testing::TempFolder planted_;
  char saved_cwd_[4096] = {};
};

TEST_F(BareNameLoadTest, TheCurrentDirectoryIsNeverSearched) {
  // Only the current directory has the device-command library: none binds.
  DWORD count = 0;
  SetLastError(0);
  EXPECT_EQ(List(count), nullptr);
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  EXPECT_EQ(Requests(), 0);

  // From the driver folder both load: the list, then a login that stores
  // the password with the codec.
  PlantIn(DriverFolder());
  PUSERINFOW list = List(count);
  ASSERT_NE(list, nullptr) << GetLastError();
  Export<PFN_ReleaseUserInfoListW>("ReleaseUserInfoListW")(list);
  USERINFOW alice{};
  std::memcpy(alice.UserName, u"alice", sizeof(u"alice"));
  ASSERT_TRUE(Export<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW")(kDeviceQueue, devsim_.http_port(),
                                                                                    FALSE, &alice, u"wonder"))
      << GetLastError();
  EXPECT_TRUE(PasswordOfAlice());

  // Without the codec in the driver folder the stored password cannot be
  // opened, though the current directory has a codec.
  fs::remove(DriverFolder() / "Fennor.so");
  EXPECT_FALSE(PasswordOfAlice());
  PlantIn(DriverFolder());
  EXPECT_TRUE(PasswordOfAlice());
}

}  // namespace
}  // namespace pellamy::testing
