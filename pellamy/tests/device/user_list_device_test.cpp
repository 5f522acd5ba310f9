// The user lists against the device simulator over HTTP and HTTPS: the
// device's users in its order, the port the printer form remembers, a
// device in network mode, answers that are not XML or whose COUNT is not
// what they hold, and a result word in the wrong case.
#include <string>

#include "device_fixture.h"
#include "platform/base/last_error.h"

namespace pellamy::testing {
namespace {

// The device's users for every test here. The lists are expected to come back in this order, and
// AnswerUserListWith keeps these users in front of a replaced list answer.
constexpr char kThreeUsers[] = R"([user]
name = alice
password = s3cret
display_name = Alice Liddell
group = Sales
[user]
name = bob
password = hunter2
display_name = Bob Dobbs
group = Support
[user]
name = carol
password = pass
display_name = Carol Ann
group = Sales
)";

// One record as the list should return it. Only the three fields checked by ExpectThree are
// listed; the passwords are not compared.
struct Expected {
  const char16_t* user_name;
  const char16_t* display_name;
  const char16_t* group;
};
// The users of kThreeUsers in the same order. ExpectThree compares returned record i to entry i,
// so reordering either table breaks the tests.
constexpr Expected kThree[] = {
    {u"alice", u"Alice Liddell", u"Sales"},
    {u"bob", u"Bob Dobbs", u"Support"},
    {u"carol", u"Carol Ann", u"Sales"},
};

class UserListDeviceTest : public DeviceTest {
 protected:
  PUSERINFOW FromAddress(WORD port, BOOL ssl, DWORD& count) {
    return Export<PFN_GetUserInfoListFromIPAddressW>("GetUserInfoListFromIPAddressW")(u"127.0.0.1", port, ssl, &count);
  }
  PUSERINFOW FromPrinter(WORD port, BOOL ssl, DWORD& count) {
    return Export<PFN_GetUserInfoListFromPrinterNameW>("GetUserInfoListFromPrinterNameW")(kDeviceQueue, port, ssl,
                                                                                         &count);
  }
  void Release(PUSERINFOW list) { Export<PFN_ReleaseUserInfoListW>("ReleaseUserInfoListW")(list); }

  // Reads exactly three records with no bound of its own. Callers assert a count of 3 first so
  // that it never reads past a shorter array.
  static void ExpectThree(const USERINFOW* list) {
    for (std::size_t i = 0; i < std::size(kThree); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::u16string(list[i].UserName), kThree[i].user_name);
      EXPECT_EQ(std::u16string(list[i].DisplayName), kThree[i].display_name);
      EXPECT_EQ(std::u16string(list[i].UserGroup), kThree[i].group);
    }
  }
  // The device's GETUSERLIST answer replaced by `body`.
  void AnswerUserListWith(const std::string& body) {
    // The fixture keeps the three users, so everything but the list answer stays as in the other
    // tests.
    WriteFixture(std::string(kThreeUsers) + "[cgi /cgi-bin/GetUserList.cgi]\nbody = \"" + body + "\"\n");
  }
};

// Runs over each transport in kTransports, calling the address form and then the printer form over
// the same port and scheme.
TEST_F(UserListDeviceTest, BothFormsListTheDevicesUsersInItsOrder) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kThreeUsers));
  for (const Transport& transport : kTransports) {
    SCOPED_TRACE(transport.name);
    DWORD count = 0;
    PUSERINFOW list = FromAddress(PortOf(transport), transport.ssl, count);
    ASSERT_NE(list, nullptr) << GetLastError();
    // A successful list also sets the last error to ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(count, 3u);
    ExpectThree(list);
    Release(list);

    // Reset so that the next assertion checks what the printer form wrote, not the count left by
    // the address form.
    count = 0;
    list = FromPrinter(PortOf(transport), transport.ssl, count);
    ASSERT_NE(list, nullptr) << GetLastError();
    ASSERT_EQ(count, 3u);
    ExpectThree(list);
    Release(list);
    // Requests() is the number of requests received and also the index of the latest, so this
    // reads the printer form's request.
    const std::string request = RequestText(Requests());
    EXPECT_TRUE(request.starts_with("POST /cgi-bin/GetUserList.cgi HTTP/")) << request;
    EXPECT_NE(Reading(Requests()).find("command: GETUSERLIST\n"), std::string::npos) << Reading(Requests());
  }
}

// Records 1 and 2 are checked, not only the first, to show that every record is converted to ANSI.
TEST_F(UserListDeviceTest, TheAnsiFormConvertsEachRecord) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kThreeUsers));
  DWORD count = 0;
  PUSERINFOA list = Export<PFN_GetUserInfoListFromIPAddressA>("GetUserInfoListFromIPAddressA")(
      "127.0.0.1", devsim_.http_port(), FALSE, &count);
  ASSERT_NE(list, nullptr) << GetLastError();
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(list[1].UserName, "bob");
  EXPECT_STREQ(list[1].DisplayName, "Bob Dobbs");
  EXPECT_STREQ(list[1].UserGroup, "Support");
  EXPECT_STREQ(list[2].UserName, "carol");
  Export<PFN_ReleaseUserInfoListA>("ReleaseUserInfoListA")(list);
}

// After an HTTPS list succeeds, the setting holds the port in the high 16 bits and 1 for SSL in
// the low bits. For example, port 8443 (0x20FB) gives 0x20FB0001.
TEST_F(UserListDeviceTest, ThePrinterFormRemembersThePortThatWorked) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kThreeUsers));
  DWORD count = 0;
  PUSERINFOW list = FromPrinter(devsim_.https_port(), TRUE, count);
  ASSERT_NE(list, nullptr) << GetLastError();
  Release(list);
  DWORD setting = 0;
  ASSERT_TRUE(Export<PFN_GetRecentTransferSettingW>("GetRecentTransferSettingW")(kDeviceQueue, &setting));
  EXPECT_EQ(setting, (static_cast<DWORD>(devsim_.https_port()) << 16) | 1u);

  // Port 0 takes the remembered port and scheme, not 80 over HTTP.
  const int before = Requests();
  list = FromPrinter(0, FALSE, count);
  ASSERT_NE(list, nullptr) << GetLastError();
  EXPECT_EQ(count, 3u);
  Release(list);
  // Exactly one new request means the call went straight to the remembered port, with no first
  // attempt elsewhere.
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_NE(Reading(before + 1).find("command: GETUSERLIST\n"), std::string::npos);
}

// In network mode, both forms return null and leave the count at 77. The printer form sets
// AUTHERR_COMMUNICATION, while the address form sets ERROR_SUCCESS and logs UserListNum == 0.
// SetLastError(1) before each call makes the checked value the export's own.
TEST_F(UserListDeviceTest, ADeviceInNetworkModeListsNobody) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string("[device]\nnetwork_mode = 1\n") + kThreeUsers));
  DWORD count = 77;
  SetLastError(1);
  EXPECT_EQ(FromPrinter(devsim_.http_port(), FALSE, count), nullptr);
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
  EXPECT_EQ(count, 77u);
  SetLastError(1);
  EXPECT_EQ(FromAddress(devsim_.http_port(), FALSE, count), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(count, 77u);
  EXPECT_NE(LogText().find("GetUserInfoListFromIPAddress XMLCMD_GetUserListNum() Error(UserListNum == 0)\r\n"),
            std::string::npos)
      << LogText();
}

// Answers whose list the library must not take: none gives an array, the
// count stays, and nothing is read past the records the answer holds.
struct BadAnswer {
  // The label SCOPED_TRACE shows for the case.
  const char* what;
  const char* body;
  DWORD printer_error;  // the printer form's last error
};
// Only the two cases whose COUNT exceeds the users present give ERROR_SUCCESS from the printer
// form. All the others give AUTHERR_COMMUNICATION, yet every case returns null.
constexpr BadAnswer kBadAnswers[] = {
    {"not well-formed", "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>3</COUNT><USER>", AUTHERR_COMMUNICATION},
    {"not XML at all", "Service Unavailable", AUTHERR_COMMUNICATION},
    {"a result word in lower case",
     "<RESPONSE><RESULT>success</RESULT><COUNT>1</COUNT><USER><USERNAME>a</USERNAME></USER></RESPONSE>",
     AUTHERR_COMMUNICATION},
    {"no COUNT", "<RESPONSE><RESULT>SUCCESS</RESULT><USER><USERNAME>a</USERNAME></USER></RESPONSE>",
     AUTHERR_COMMUNICATION},
    {"a COUNT that is no number",
     "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>three</COUNT><USER><USERNAME>a</USERNAME></USER></RESPONSE>",
     AUTHERR_COMMUNICATION},
    {"COUNT 3 and two users",
     "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>3</COUNT><USER><USERNAME>a</USERNAME></USER>"
     "<USER><USERNAME>b</USERNAME></USER></RESPONSE>",
     ERROR_SUCCESS},
    {"a COUNT far beyond the users present",
     "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>2147483647</COUNT><USER><USERNAME>a</USERNAME></USER></RESPONSE>",
     ERROR_SUCCESS},
    {"a negative COUNT",
     "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>-5</COUNT><USER><USERNAME>a</USERNAME></USER></RESPONSE>",
     AUTHERR_COMMUNICATION},
};

// Each case rewrites the fixture's list answer before its calls. The same count variable and its
// value 77 carry through both forms.
TEST_F(UserListDeviceTest, AnAnswerThatDoesNotHoldItsListGivesNone) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kThreeUsers));
  for (const BadAnswer& bad : kBadAnswers) {
    SCOPED_TRACE(bad.what);
    AnswerUserListWith(bad.body);
    DWORD count = 77;
    // Set only before the printer form, because the address form's last error is not checked here.
    SetLastError(1);
    EXPECT_EQ(FromPrinter(devsim_.http_port(), FALSE, count), nullptr);
    EXPECT_EQ(GetLastError(), bad.printer_error);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(FromAddress(devsim_.http_port(), FALSE, count), nullptr);
    EXPECT_EQ(count, 77u);
  }
  // Refused before anything was made of it, not by a failure on the way.
  EXPECT_EQ(LogText().find(" Exception"), std::string::npos) << LogText();
}

// COUNT 3 with five USER elements returns only the first three records: u1, u2 and u3, with
// list[2] being u3.
TEST_F(UserListDeviceTest, AListLongerThanItsCountFillsCountRecords) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kThreeUsers));
  std::string body = "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>3</COUNT>";
  for (const char* name : {"u1", "u2", "u3", "u4", "u5"}) {
    body += std::string("<USER><USERNAME>") + name + "</USERNAME><USERGROUP>G</USERGROUP></USER>";
  }
  AnswerUserListWith(body + "</RESPONSE>");
  DWORD count = 0;
  PUSERINFOW list = FromAddress(devsim_.http_port(), FALSE, count);
  ASSERT_NE(list, nullptr) << GetLastError();
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::u16string(list[2].UserName), u"u3");
  // A user without DISPLAYNAME has an empty one.
  EXPECT_EQ(std::u16string(list[0].DisplayName), u"");
  EXPECT_EQ(std::u16string(list[0].UserGroup), u"G");
  Release(list);
}

}  // namespace
}  // namespace pellamy::testing
