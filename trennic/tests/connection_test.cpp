// The connection against devsim on 127.0.0.1 over HTTP: command documents
// posted and their answers parsed, the headers in the device's order, the
// credentials, the Date header whose key opens the encrypted password, the
// answers the one-call operations refuse, downloads to a file, and what the
// log holds and never holds.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net_fixture.h"

namespace trennic::testing {
namespace {

namespace fs = std::filesystem;

class ConnectionTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartDevsim());
  }

  // AUTHENTICATE of the device user with the password marked for encryption.
  void Authenticate(const char* password) {
    document_->Reset();
    ASSERT_NE(document_->BeginElement(kNetRequest), nullptr);
    document_->AddElement(kNetCommand, "AUTHENTICATE");
    document_->BeginElement(kNetParam);
    document_->AddElement(kNetUserName, kDeviceUser);
    CXmlNode* secret = document_->AddElement(kNetPassword, password);
    ASSERT_NE(secret, nullptr);
    secret->m_dwFlags |= CXmlNode::kEncryptText;
    document_->EndElement();
    document_->EndElement();
  }
};

TEST_F(ConnectionTest, ACommandIsPostedAndItsAnswerParsedIntoTheDocument) {
  Command("GETMACHINESETTINGS");
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/GetMachineSettings.cgi", document_)) << net_->GetLastError();
  EXPECT_EQ(net_->GetLastError(), 0u);
  EXPECT_EQ(net_->GetStatus(), 200);
  EXPECT_EQ(net_->GetContentType(), 2) << "text/xml";
  EXPECT_GT(net_->GetContentLength(), 0);
  EXPECT_EQ(TextOf(kNetResult), "SUCCESS");
  EXPECT_EQ(TextOf(kNetSecurityPolicy), "2");
  EXPECT_EQ(TextOf(kNetCommand), "<none>") << "the request's own elements are gone";

  const std::string reading = Reading(1);
  EXPECT_NE(reading.find("command: GETMACHINESETTINGS\n"), std::string::npos) << reading;
  const std::string raw = RecordedRequest(1);
  EXPECT_TRUE(raw.starts_with("POST /cgi-bin/GetMachineSettings.cgi HTTP/1.0\r\n")) << raw;
  EXPECT_TRUE(raw.ends_with("\r\n\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>\r\n"))
      << raw;
}

TEST_F(ConnectionTest, HeadersGoInTheDevicesOrderWithCredentialsOnlyForAUser) {
  struct Case {
    const char* user;
    const char* authorization;  // null: no such header
  };
  const Case cases[] = {{kDeviceUser, kDeviceCredentials}, {"", nullptr}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    net_->SetCredentials(c.user, kDevicePassword);
    Command("GETMACHINESETTINGS");
    ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/GetMachineSettings.cgi", document_));
    ++number;
    std::vector<std::string> expected = {"Host", "Accept", "User-Agent", "Date", "Authorization", "Content-Type",
                                         "Content-Length", "Cache-Control"};
    if (c.authorization == nullptr) std::erase(expected, "Authorization");
    EXPECT_EQ(HeaderNames(number), expected) << RecordedRequest(number);
    EXPECT_EQ(HeaderValue(number, "Accept"), "application/*, text/*, image/*");
    EXPECT_EQ(HeaderValue(number, "User-Agent"), "QELClient");
    EXPECT_EQ(HeaderValue(number, "Content-Type"), "application/xml");
    EXPECT_EQ(HeaderValue(number, "Cache-Control"), "no-cache") << "the plain request's reload flag";
    EXPECT_EQ(HeaderValue(number, "Authorization"),
              c.authorization ? std::string("Basic ") + c.authorization : std::string());
  }
  net_->SetUserAgent("Norvane Fax");
  Command("GETMACHINESETTINGS");
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/GetMachineSettings.cgi", document_));
  EXPECT_EQ(HeaderValue(3, "User-Agent"), "Norvane Fax");
}

TEST_F(ConnectionTest, TheDeviceOpensThePasswordWithTheKeyOfTheDateHeader) {
  Authenticate(kDevicePassword);
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/Authenticate.cgi", document_)) << net_->GetLastError();
  EXPECT_EQ(TextOf(kNetResult), "SUCCESS");

  // The key devsim took from the Date header is the one strftime gives for
  // the header's own time, and it opened the password.
  const std::string date = HeaderValue(1, "Date");
  std::tm parsed{};
  ASSERT_NE(strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed), nullptr) << date;
  char key[32];
  std::strftime(key, sizeof key, "%S%H%m%Y%d%M", &parsed);
  const std::string reading = Reading(1);
  EXPECT_NE(reading.find(std::string("date-key: ") + key + "\n"), std::string::npos) << reading;
  EXPECT_NE(reading.find("password: matches\n"), std::string::npos) << reading;
  EXPECT_EQ(RecordedRequest(1).find(kDevicePassword), std::string::npos) << "the password travels encrypted";

  Authenticate("wrong");
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/Authenticate.cgi", document_));
  EXPECT_EQ(TextOf(kNetResult), "FAIL_AUTHENTICATE");
}

TEST_F(ConnectionTest, AnAnswerOtherThan200FailsAndLeavesTheTreeEmpty) {
  SwitchLogOn();
  Command("GETUSERLIST");
  EXPECT_FALSE(net_->NetPostXml(http_port(), "/gone", document_));
  EXPECT_EQ(net_->GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
  EXPECT_EQ(net_->GetStatus(), 404);
  EXPECT_EQ(document_->Root()->m_children.GetSize(), 0) << "neither the request nor an answer";
  EXPECT_EQ(LogText().find("---- result ----"), std::string::npos) << "the body is not read";
  EXPECT_NE(LogText().find("CloseSession (error=12152)\r\n"), std::string::npos) << LogText();
}

TEST_F(ConnectionTest, A200AnswerWithoutABodyIsAnEmptyAnswer) {
  Command("GETUSERLIST");
  EXPECT_FALSE(net_->NetPostXml(http_port(), "/empty", document_));
  EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_CONNECTION_RESET);
  EXPECT_EQ(net_->GetStatus(), 200);
  EXPECT_EQ(document_->Root()->m_children.GetSize(), 0);
}

TEST_F(ConnectionTest, AContentTypeWithACharsetHasCodeZeroAndIsStillParsed) {
  Command("GETUSERLIST");
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/charset", document_)) << net_->GetLastError();
  EXPECT_EQ(net_->GetContentType(), 0);
  EXPECT_EQ(TextOf(kNetResult), "SUCCESS");
}

TEST_F(ConnectionTest, AFileBodyLargerThanAChunkGoesWholeAndIsLoggedAsCounts) {
  SwitchLogOn();
  std::string file;
  for (int i = 0; i < 600000; ++i) file += static_cast<char>(i * 7 % 251);
  document_->Reset();
  document_->SetDataFile(WriteFile("page.tif", file).string().c_str());
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/upload", document_)) << net_->GetLastError();
  EXPECT_EQ(TextOf(kNetResult), "STORED");
  EXPECT_EQ(HeaderValue(1, "Content-Type"), "image/tiff");
  EXPECT_EQ(HeaderValue(1, "Content-Length"), "600000");
  EXPECT_TRUE(RecordedRequest(1).ends_with("\r\n\r\n" + file));
  const std::string log = LogText();
  EXPECT_NE(log.find("] 524288(524288/600000) bytes Sent\r\n"), std::string::npos) << log.substr(0, 2000);
  EXPECT_NE(log.find("] 75712(600000/600000) bytes Sent\r\n"), std::string::npos);
  EXPECT_NE(log.find("Content-Length: 600000\r\nCache-Control: no-cache\r\n\r\n"), std::string::npos);
}

TEST_F(ConnectionTest, ADownloadReplacesOrExtendsTheFile) {
  SwitchLogOn();
  const std::string body = std::string("\x00\xff", 2) + std::string(70000, '7');
  const fs::path target = WriteFile("download.bin", "old");
  struct Case {
    BOOL append;
    std::string expected;
  };
  const Case cases[] = {{TRUE, "old" + body}, {FALSE, body}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.append);
    document_->Reset();
    document_->AddFormField("box", "a b");
    ASSERT_TRUE(net_->NetGetToFile(http_port(), "/file.bin", document_, target.string().c_str(), c.append))
        << net_->GetLastError();
    ++number;
    EXPECT_EQ(ReadFile(target), c.expected);
    EXPECT_EQ(net_->GetContentType(), 1) << "application/octet-stream";
    EXPECT_EQ(net_->GetContentLength(), 70002);
    const std::string raw = RecordedRequest(number);
    EXPECT_TRUE(raw.starts_with("GET /file.bin?box=a")) << raw;
    EXPECT_EQ(HeaderValue(number, "Content-Type"), "") << "a GET names no body type";
  }
  EXPECT_NE(LogText().find("(70002/70002) bytes Received\r\n"), std::string::npos);

  // A refused download leaves the file as it is.
  EXPECT_FALSE(net_->NetGetToFile(http_port(), "/gone", document_, target.string().c_str(), FALSE));
  EXPECT_EQ(net_->GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
  EXPECT_EQ(ReadFile(target), body);
}

TEST_F(ConnectionTest, TheLogTellsTheRequestButNeverTheSecretsOrTheHost) {
  SwitchLogOn();
  net_->SetCredentials(kDeviceUser, kDevicePassword);
  Authenticate(kDevicePassword);
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/Authenticate.cgi", document_)) << net_->GetLastError();
  const std::string log = LogText();
  std::size_t at = 0;
  for (const char* step : {"OpenSession (Server=***.***.***.*** port=", "OpenRequest (HTTP)\r\n", "SendRequest\r\n",
                           "POST /cgi-bin/Authenticate.cgi HTTP/1.0\r\n", "Host: ***.***.***.***\r\n",
                           "bytes Sent\r\n", "ReceiveResponse\r\n", "HTTP/1.1 200 OK\r\n", "---- result ----\r\n",
                           "TAG=RESULT(6) Text=SUCCESS\r\n", "CloseSession (error=0)\r\n"}) {
    SCOPED_TRACE(step);
    const std::size_t found = log.find(step, at);
    ASSERT_NE(found, std::string::npos) << log;
    at = found;
  }
  for (const char* secret : {kDevicePassword, kDeviceCredentials, "Authorization", "127.0.0.1"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  }
}

TEST_F(ConnectionTest, RequestsOneAfterAnotherOnOneSessionEachGetTheirAnswer) {
  // A caller of the step-by-step operations may send several requests before
  // it closes the session: each request's object goes when the next opens.
  ASSERT_TRUE(net_->OpenSession(http_port()));
  struct Step {
    const char* command;
    const char* url;
  };
  constexpr Step kSteps[] = {{"GETMACHINESETTINGS", "/cgi-bin/GetMachineSettings.cgi"},
                             {"GETUSERLIST", "/cgi-bin/GetUserList.cgi"}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.command);
    Command(step.command);
    ASSERT_TRUE(net_->SendRequest(CQelNet::kMethodPost, step.url, document_)) << net_->GetLastError();
    EXPECT_EQ(net_->GetStatus(), 200);
    ASSERT_TRUE(net_->ReceiveXml(document_)) << net_->GetLastError();
    EXPECT_EQ(TextOf(kNetResult), "SUCCESS");
  }
  net_->CloseSession();
  EXPECT_NE(Reading(2).find("command: GETUSERLIST\n"), std::string::npos) << Reading(2);
}

TEST_F(ConnectionTest, AnyMethodOtherThanGetIsAWholePost) {
  // Method 1 is GET and every other number POST: the verb, the body and its
  // type go together.
  constexpr int kMethods[] = {CQelNet::kMethodPost, 2, -1};
  int number = 0;
  for (const int method : kMethods) {
    SCOPED_TRACE(method);
    Command("GETMACHINESETTINGS");
    ASSERT_TRUE(net_->OpenSession(http_port()));
    ASSERT_TRUE(net_->SendRequest(method, "/cgi-bin/GetMachineSettings.cgi", document_)) << net_->GetLastError();
    EXPECT_TRUE(net_->ReceiveXml(document_)) << net_->GetLastError();
    net_->CloseSession();
    ++number;
    const std::string raw = RecordedRequest(number);
    EXPECT_TRUE(raw.starts_with("POST /cgi-bin/GetMachineSettings.cgi HTTP/1.0\r\n")) << raw;
    EXPECT_EQ(HeaderValue(number, "Content-Type"), "application/xml");
    EXPECT_NE(Reading(number).find("command: GETMACHINESETTINGS\n"), std::string::npos) << Reading(number);
    EXPECT_EQ(TextOf(kNetResult), "SUCCESS");
  }
}

TEST_F(ConnectionTest, ResetDefaultsForgetsTheSettings) {
  net_->SetCredentials(kDeviceUser, kDevicePassword);
  net_->SetUserAgent("Other");
  net_->SetSecure(TRUE);
  net_->ResetDefaults();
  Command("GETMACHINESETTINGS");
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/GetMachineSettings.cgi", document_)) << net_->GetLastError();
  EXPECT_EQ(HeaderValue(1, "User-Agent"), "QELClient");
  EXPECT_EQ(HeaderValue(1, "Authorization"), "");
}

}  // namespace
}  // namespace trennic::testing
