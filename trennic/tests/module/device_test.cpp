// The table as the send dialog and the authentication library use it: an
// address-book request with its password marked for encryption, posted to
// the device simulator over HTTP and HTTPS, and the parsed answer read back
// node by node.
#include <gtest/gtest.h>

#include <string>

#include "loaded_library.h"
#include "simulated_device.h"
#include "support/test_certificates.h"

namespace trennic::testing {
namespace {

constexpr char kFixture[] = R"([user]
name = alice
password = "s3cret&<"
[address]
book = personal
owner = alice
id = 7
name = Ann Example
fax = 0312345678
[address]
book = shared
id = 9
name = Shared Desk
fax = 0398765432
)";

enum Tag {
  kResponse, kResult, kCount, kAddress, kId, kName, kFax, kRequest, kCommand, kParam, kUserName, kPassword,
  kGetPrivate, kGetShared
};
const LPCSTR kTags[] = {"RESPONSE", "RESULT",  "COUNT", "ADDRESS",   "ID",       "NAME",              "FAX",
                        "REQUEST",  "COMMAND", "PARAM", "USER_NAME", "PASSWORD", "GETPRIVATEADDRESS",
                        "GETSHAREDADDRESS",    nullptr};

struct Transport {
  const char* name;
  BOOL secure;
};
constexpr Transport kTransports[] = {{"HTTP", FALSE}, {"HTTPS", TRUE}};

class DeviceTest : public LoadedTrennicTest {
 protected:
  void SetUp() override {
    folder_.SwitchLogOn();
    LoadedTrennicTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(certificates_.ok()) << certificates_.error();
    root_.WriteMachineIni("ExtraCAFile=" + certificates_.ca_file().string() + "\n");
    const devsim::testing::TlsFiles tls{certificates_.good().certificate, certificates_.good().key};
    std::string error;
    ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, kFixture, error, &tls)) << error;
  }

  // The address-book request of the send dialog, for the personal book.
  void BuildAddressRequest(HQELCMD document) {
    api_.CmdReset(document);
    ASSERT_NE(api_.CmdBeginElement(document, kRequest), nullptr);
    api_.CmdAddElement(document, kCommand, "GETADDRESSBOOKENTRIES");
    ASSERT_NE(api_.CmdBeginElement(document, kParam), nullptr);
    api_.CmdAddElement(document, kUserName, "alice");
    HXMLNODE password = api_.CmdAddElement(document, kPassword, "s3cret&<");
    ASSERT_NE(password, nullptr);
    api_.NodeSetEncrypt(password, TRUE);
    api_.CmdAddIntElement(document, kGetPrivate, 1);
    api_.CmdAddIntElement(document, kGetShared, 0);
    api_.CmdEndElement(document);
    api_.CmdEndElement(document);
  }

  platform::inet::testing::TestCertificates certificates_;
  devsim::testing::SimulatedDevice devsim_;
};

TEST_F(DeviceTest, AnAddressBookIsFetchedAndReadThroughTheTable) {
  int number = 0;
  for (const Transport& transport : kTransports) {
    SCOPED_TRACE(transport.name);
    ++number;
    HQELCMD document = api_.CmdCreate(kTags);
    ASSERT_NE(document, nullptr);
    HQELNET connection = api_.NetCreate("127.0.0.1");
    ASSERT_NE(connection, nullptr);
    api_.NetSetTimeouts(connection, 5000, 0, 10000, 10000);
    ASSERT_NO_FATAL_FAILURE(BuildAddressRequest(document));
    api_.NetSetCredentials(connection, "", "");
    api_.NetSetSecure(connection, transport.secure);
    const WORD port = transport.secure ? devsim_.https_port() : devsim_.http_port();

    EXPECT_TRUE(api_.NetPostXml(connection, port, "/cgi-bin/GetAddressBookList.cgi", document));
    EXPECT_EQ(api_.NetGetLastError(connection), 0u);
    EXPECT_EQ(api_.NetGetStatus(connection), 200);

    EXPECT_STREQ(api_.NodeGetText(api_.CmdFindFirst(document, kResult)), "SUCCESS");
    int count = 0;
    EXPECT_TRUE(api_.NodeGetInt(api_.CmdFindFirst(document, kCount), &count));
    EXPECT_EQ(count, 1);
    HXMLNODE address = api_.CmdFindFirst(document, kAddress);
    ASSERT_NE(address, nullptr);
    std::string id, name, fax;
    for (int i = 0; i < api_.NodeGetChildCount(address); ++i) {
      HXMLNODE child = api_.NodeGetChild(address, i);
      if (api_.NodeGetTag(child) == kId) id = api_.NodeGetText(child);
      if (api_.NodeGetTag(child) == kName) name = api_.NodeGetText(child);
      if (api_.NodeGetTag(child) == kFax) fax = api_.NodeGetText(child);
    }
    EXPECT_EQ(id, "7");
    EXPECT_EQ(name, "Ann Example");
    EXPECT_EQ(fax, "0312345678");
    EXPECT_EQ(api_.CmdFindNext(document, kAddress), nullptr);

    // The device opened the password with the key of the request's Date
    // header; it never travelled, nor reached the log, in the clear, and
    // without a user no credentials were sent.
    const std::string reading = devsim_.Reading(number);
    EXPECT_NE(reading.find("password: matches\n"), std::string::npos) << reading;
    const std::string raw = devsim_.RequestText(number);
    EXPECT_TRUE(raw.starts_with("POST /cgi-bin/GetAddressBookList.cgi HTTP/1.0\r\n")) << raw;
    EXPECT_EQ(raw.find("s3cret"), std::string::npos) << raw;
    EXPECT_EQ(raw.find("Authorization:"), std::string::npos) << raw;

    api_.ObjDeleteNet(connection);
    api_.ObjDelete(document);
  }
  EXPECT_EQ(folder_.LogText().find("s3cret"), std::string::npos) << folder_.LogText();
}

}  // namespace
}  // namespace trennic::testing
