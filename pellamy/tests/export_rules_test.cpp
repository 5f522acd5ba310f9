// The rules every export keeps: start and end lines, parameter errors with
// their lines and code, the message box of the login exports, the banner,
// and a log that exists only while its file does and never holds a password.
#include <regex>

#include "pellamy_fixture.h"
#include "platform/base/last_error.h"
#include "platform/user/message_box.h"

namespace pellamy::testing {
namespace {

using ExportRulesTest = PellamyTest;

// A null printer name fails both the W form and the ExA form. Two IDOK answers are queued, one for
// each box.
TEST_F(ExportRulesTest, ALoginWithoutAPrinterShowsTheErrorBoxAndFails) {
  platform::user::ScriptedMessageBoxes boxes;
  platform::user::ScopedMessageBoxProvider provider(boxes);
  boxes.Answer(IDOK);
  boxes.Answer(IDOK);
  LoadPellamy();
  USERINFOW user{};
  SetLastError(0);
  EXPECT_FALSE(Export<PFN_OpenAuthenticationDialogW>("OpenAuthenticationDialogW")(nullptr, nullptr, 0, FALSE, TRUE,
                                                                                  TRUE, &user));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  // A zeroed request. Only the box it shows is checked, not its last error.
  AUTHENTICATE_EX request{};
  EXPECT_FALSE(Export<PFN_OpenAuthenticationDialogEx>("OpenAuthenticationDialogExA")(&request, nullptr, 0, FALSE, TRUE,
                                                                                     TRUE, &user));
  const auto shown = boxes.shown();
  // Exactly one box per failing call.
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& box : shown) {
    EXPECT_EQ(box.text, u"\u7D9A\u884C\u4E0D\u80FD\u306A\u30A8\u30E9\u30FC\u304C\u767A\u751F\u3057\u307E\u3057\u305F"
                        u"\u3002\n\u30A8\u30E9\u30FC\u756A\u53F7 : 536870915");
    EXPECT_EQ(box.caption, u"Pellamy");
    // Masked so that only the button set, OK alone, is compared and the icon bits are free.
    EXPECT_EQ(box.type & MB_TYPEMASK, MB_OK);
  }
}

TEST_F(ExportRulesTest, TheLogHoldsTheBannerTheStartAndEndLinesAndTheParameterErrors) {
  AddTcpPort(u"Device", u"192.168.1.10");
  AddQueue(u"Fax", u"Device", u"{GUID}");
  LoadPellamy(kCodec | kLog);
  DWORD needed = 0;
  // Called only for its start and end lines; End(ret=1) in the log shows that it returned 1.
  Export<PFN_GetPrinterAddressW>("GetPrinterAddressW")(u"Fax", nullptr, 0, &needed);
  SetLastError(0);
  EXPECT_FALSE(Export<PFN_GetUserPasswordW>("GetUserPasswordW")(u"Fax", nullptr, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  // A user name with a null buffer of size 8 gives the "matching" error rather than the plain
  // parameter error.
  EXPECT_FALSE(Export<PFN_GetUserPasswordW>("GetUserPasswordW")(u"Fax", u"alice", nullptr, 8, &needed));
  USERINFOW user{};
  // The zeroed record has an empty user name. The password given here must not reach the log.
  EXPECT_FALSE(Export<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW")(u"Fax", 0, FALSE, &user,
                                                                                    u"hunter2"));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER) << "an empty user name";
  DWORD flags = 0;
  // A null printer name here gives the ") Parameter Error" line and a source line
  // "user_authenticate_dll.cpp(n)".
  EXPECT_FALSE(Export<PFN_GetAuthenticationUserOptionFlagsW>("GetAuthenticationUserOptionFlagsW")(nullptr, &flags));
  const std::string log = LogText();
  // The log must begin with the banner: twenty '=' on each side of the date and time, ended by
  // CRLF.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(^==================== \d{4}/\d\d/\d\d \d\d:\d\d:\d\d ====================\r\n)")))
      << log;
  for (const char* line : {"GetPrinterAddressW() Start\r\n", "GetPrinterAddressW() End(ret=1)\r\n",
                           "GetUserPasswordW() Start\r\nGetUserPasswordW parameter error\r\n",
                           "GetUserPasswordW parameter matching error\r\n",
                           "SetAuthenticationUserInfoW parameter error\r\n", ") Parameter Error\r\n",
                           }) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find("GetUserPasswordW() End"), std::string::npos) << "no end line after a parameter error";
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(user_authenticate_dll\.cpp\(\d+\)\r\n)"))) << log;
}

// Without the log flag, no log appears even after a parameter error. The check runs after
// unloading, so nothing can be written later.
TEST_F(ExportRulesTest, WithoutItsFileTheLogIsNeverMade) {
  AddTcpPort(u"Device", u"192.168.1.10");
  AddQueue(u"Fax", u"Device");
  LoadPellamy();
  EXPECT_TRUE(Export<PFN_IsSupportedPrinterW>("IsSupportedPrinterW")(u"Fax"));
  Export<PFN_GetUserPasswordW>("GetUserPasswordW")(nullptr, nullptr, nullptr, 0, nullptr);
  UnloadPellamy();
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(DriverFolder()), {}), 3)
      << "the driver folder holds only what the test put there";
}

}  // namespace
}  // namespace pellamy::testing
