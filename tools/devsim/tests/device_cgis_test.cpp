// The device's answers computed from a fixture, each read back with libxml2:
// the login with a password encrypted by the client's codec, the books and
// lists, the transmission results in turn, and the refusals.
#include <gtest/gtest.h>

#include "device_cgis.h"
#include "fixture.h"
#include "request_xml.h"

extern "C" int QelPasswordEncryptWithDateA(const char* password, int password_length, const char* date_key,
                                           int date_key_length, char** out, int* out_length);
extern "C" int QelCodecFree(void* buffer);

namespace devsim {
namespace {

constexpr const char* kDateKey = "30102012202601";

std::string Encrypt(const std::string& password, const char* key = kDateKey) {
  char* out = nullptr;
  int length = 0;
  EXPECT_EQ(QelPasswordEncryptWithDateA(password.data(), static_cast<int>(password.size()), key, 14, &out, &length), 0);
  std::string text(out, static_cast<std::size_t>(length));
  QelCodecFree(out);
  return text;
}

Fixture SampleFixture() {
  std::string error;
  auto fixture = ParseFixture(R"([device]
security_policy = 2
[user]
name = alice
password = secret
display_name = Alice
group = Sales
[user]
name = bob
password = other
display_name = Bob
[address]
book = personal
owner = alice
id = 1
name = Carol
fax = 0311
[address]
book = personal
owner = bob
id = 2
name = Dave
[address]
book = shared
id = 3
name = Erin
[group]
book = shared
name = Everyone
fax_id = 3
[coverpage]
book = shared
id = 10
name = Standard
[coverpage]
book = private
owner = alice
id = 11
name = Alice's
[transmission]
service_no = 0042
results = WAIT, SUCCESS
)",
                              error);
  EXPECT_TRUE(fixture.has_value()) << error;
  return fixture.value_or(Fixture{});
}

struct Exchange {
  CgiAnswer answer;
  std::optional<XmlElement> document;
  std::vector<std::string> reading;
};

Exchange Ask(DeviceCgis& cgis, const Fixture& fixture, const std::string& path, const std::string& xml,
             std::optional<std::string> date_key = std::string(kDateKey)) {
  Exchange exchange;
  exchange.answer = cgis.Answer(fixture, {path, date_key, xml}, exchange.reading);
  std::string error;
  exchange.document = ParseRequestXml(exchange.answer.body, error);
  return exchange;
}

std::string Login(const std::string& user, const std::string& encrypted_password, const std::string& more = "") {
  return "<PARAM><USER_NAME>" + user + "</USER_NAME><PASSWORD>" + encrypted_password + "</PASSWORD>" + more +
         "</PARAM>";
}

TEST(DeviceCgis, AuthenticateOpensThePasswordWithTheDateKey) {
  const Fixture fixture = SampleFixture();
  DeviceCgis cgis;
  struct Case {
    const char* what;
    std::string user;
    std::string password;
    std::optional<std::string> date_key;
    const char* result;
    const char* reading;
  };
  const Case kCases[] = {
      {"the right password", "alice", Encrypt("secret"), kDateKey, "SUCCESS", "password: matches"},
      {"a wrong password", "alice", Encrypt("guess"), kDateKey, "FAIL_AUTHENTICATE", "password: does not match"},
      {"another user's password", "bob", Encrypt("secret"), kDateKey, "FAIL_AUTHENTICATE", "password: does not match"},
      {"an unknown user", "mallory", Encrypt("secret"), kDateKey, "FAIL_AUTHENTICATE", "password: does not match"},
      {"a password under another key", "alice", Encrypt("secret", "00000000000000"), kDateKey, "FAIL_AUTHENTICATE",
       "password: does not decrypt with the date key"},
      {"no Date header", "alice", Encrypt("secret"), std::nullopt, "FAIL_AUTHENTICATE",
       "password: no date key (the Date header does not read)"},
      {"the password in the clear", "alice", "secret", kDateKey, "FAIL_AUTHENTICATE",
       "password: does not decrypt with the date key"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto exchange = Ask(cgis, fixture, "/cgi-bin/Authenticate.cgi",
                              "<REQUEST><COMMAND>AUTHENTICATE</COMMAND>" + Login(c.user, c.password) + "</REQUEST>",
                              c.date_key);
    ASSERT_TRUE(exchange.document.has_value());
    EXPECT_EQ(exchange.document->TextAt("RESULT"), c.result);
    EXPECT_NE(std::find(exchange.reading.begin(), exchange.reading.end(), c.reading), exchange.reading.end());
    for (const auto& line : exchange.reading) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

TEST(DeviceCgis, TheUserListAndTheUserInfo) {
  const Fixture fixture = SampleFixture();
  DeviceCgis cgis;
  const auto list = Ask(cgis, fixture, "/cgi-bin/GetUserList.cgi", "<REQUEST><COMMAND>GETUSERLIST</COMMAND></REQUEST>");
  ASSERT_TRUE(list.document.has_value());
  EXPECT_EQ(list.document->TextAt("COUNT"), "2");
  ASSERT_EQ(list.document->children.size(), 4u);
  EXPECT_EQ(list.document->children[2].TextAt("USERNAME"), "alice");
  EXPECT_EQ(list.document->children[2].TextAt("USERGROUP"), "Sales");
  EXPECT_EQ(list.document->children[3].TextAt("DISPLAYNAME"), "Bob");

  const auto info = Ask(cgis, fixture, "/cgi-bin/GetUserInfo.cgi",
                        "<REQUEST><COMMAND>GETUSERINFO</COMMAND><PARAM><USERNAME>bob</USERNAME></PARAM></REQUEST>");
  EXPECT_EQ(info.document->TextAt("RESULT"), "SUCCESS");
  EXPECT_EQ(info.document->TextAt("DISPLAYNAME"), "Bob");

  const auto settings = Ask(cgis, fixture, "/cgi-bin/GetMachineSettings.cgi",
                            "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>");
  EXPECT_EQ(settings.document->TextAt("SECURITYPOLICY"), "2");

  Fixture network = fixture;
  network.network_mode = true;
  for (const char* path : {"/cgi-bin/GetUserList.cgi", "/cgi-bin/GetUserInfo.cgi"}) {
    SCOPED_TRACE(path);
    const std::string word = std::string(path).find("List") != std::string::npos ? "GETUSERLIST" : "GETUSERINFO";
    const auto answer = Ask(cgis, network, path, "<REQUEST><COMMAND>" + word + "</COMMAND></REQUEST>");
    EXPECT_EQ(answer.document->TextAt("RESULT"), "FAIL_IS_NETWORK_MODE");
  }
}

TEST(DeviceCgis, TheAddressBooksHoldTheLoggedInUsersEntries) {
  const Fixture fixture = SampleFixture();
  DeviceCgis cgis;
  auto ask = [&](const char* personal, const char* shared) {
    return Ask(cgis, fixture, "/cgi-bin/GetAddressBookList.cgi",
               "<REQUEST><COMMAND>GETADDRESSBOOKENTRIES</COMMAND>" +
                   Login("alice", Encrypt("secret"),
                         std::string("<GETPRIVATEADDRESS>") + personal + "</GETPRIVATEADDRESS><GETSHAREDADDRESS>" +
                             shared + "</GETSHAREDADDRESS>") +
                   "</REQUEST>");
  };
  const auto personal = ask("1", "0");
  EXPECT_EQ(personal.document->TextAt("COUNT"), "1");
  EXPECT_EQ(personal.document->TextAt("ADDRESS/NAME"), "Carol");
  EXPECT_EQ(personal.document->TextAt("ADDRESS/FAX"), "0311");
  EXPECT_EQ(personal.document->TextAt("GRPCOUNT"), "0");
  const auto shared = ask("0", "1");
  EXPECT_EQ(shared.document->TextAt("ADDRESS/NAME"), "Erin");
  EXPECT_EQ(shared.document->TextAt("GRPCOUNT"), "1");
  EXPECT_EQ(shared.document->TextAt("GROUP/NAME"), "Everyone");
  EXPECT_EQ(shared.document->TextAt("GROUP/FAXID"), "3");
}

TEST(DeviceCgis, CoverPagesComeWithCode600) {
  const Fixture fixture = SampleFixture();
  DeviceCgis cgis;
  auto ask = [&](const std::string& password, const char* type) {
    return Ask(cgis, fixture, "/UPCMD.CGI",
               std::string("<JOB><COMMAND>LIST</COMMAND><TYPE>") + type + "</TYPE>" +
                   Login("alice", password,
                         "<COVERPAGE>.@</COVERPAGE><GETPRIVATECOVERPAGE>1</GETPRIVATECOVERPAGE>"
                         "<GETSHAREDCOVERPAGE>0</GETSHAREDCOVERPAGE>") +
                   "</JOB>");
  };
  const auto pages = ask(Encrypt("secret"), "COVERPAGE");
  EXPECT_EQ(pages.document->TextAt("CODE"), "600");
  EXPECT_EQ(pages.document->TextAt("COVERPAGE/NAME"), "Alice's");
  EXPECT_EQ(pages.document->TextAt("COVERPAGE/COVERPAGEID"), "11");
  EXPECT_EQ(ask(Encrypt("guess"), "COVERPAGE").document->TextAt("CODE"), "401");
  EXPECT_EQ(ask(Encrypt("secret"), "FORM").document->TextAt("CODE"), "400");
}

TEST(DeviceCgis, TransmissionResultsComeInTurnAndTheLastOneStays) {
  const Fixture fixture = SampleFixture();
  DeviceCgis cgis;
  auto poll = [&](const char* service) {
    return Ask(cgis, fixture, "/pcapp",
               std::string("<REQUEST><COMMAND>GETTRANSMITRESULT</COMMAND><PARAM><SERVICENO>") + service +
                   "</SERVICENO><SENDERIP>127.0.0.1</SENDERIP><FAXITEM>TX</FAXITEM></PARAM></REQUEST>")
        .document->TextAt("RESULT");
  };
  EXPECT_EQ(poll("0042"), "WAIT");
  EXPECT_EQ(poll("0042"), "SUCCESS");
  EXPECT_EQ(poll("0042"), "SUCCESS");
  EXPECT_EQ(poll("9999"), "FAIL_NO_JOB");
}

TEST(DeviceCgis, RequestsThatAreNotTheCgisCommandAreRefused) {
  const Fixture fixture = SampleFixture();
  DeviceCgis cgis;
  const auto wrong = Ask(cgis, fixture, "/cgi-bin/GetUserList.cgi", "<REQUEST><COMMAND>GETUSERINFO</COMMAND></REQUEST>");
  EXPECT_EQ(wrong.document->TextAt("RESULT"), "FAIL_INVALID_COMMAND");
  const auto broken = Ask(cgis, fixture, "/cgi-bin/GetUserList.cgi", "<REQUEST><COMMAND>GETUSERLIST</REQUEST>");
  EXPECT_EQ(broken.answer.status, 400);
  const auto unknown = Ask(cgis, fixture, "/cgi-bin/Other.cgi", "<REQUEST/>");
  EXPECT_EQ(unknown.answer.status, 404);
}

}  // namespace
}  // namespace devsim
