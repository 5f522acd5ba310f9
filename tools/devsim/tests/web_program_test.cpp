// devsim's web side as a program on 127.0.0.1, asked through the platform's
// HTTP client (the WinInet calls the device-command library runs on), as
// the system asks it: XML posted over HTTP/1.0 and HTTPS, the password
// encrypted with the date key of the Date header, a multipart upload read
// back from devsim's request store, and the fixture's faults as the client
// meets them.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "devsim_process.h"
#include "request_xml.h"
#include "support/test_certificates.h"
#include "support/test_client.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

extern "C" int QelPasswordEncryptWithDateA(const char* password, int password_length, const char* date_key,
                                           int date_key_length, char** out, int* out_length);
extern "C" int QelCodecFree(void* buffer);

namespace devsim {
namespace {

namespace fs = std::filesystem;
using platform::inet::testing::ClientLimits;
using platform::inet::testing::QueryNumber;
using platform::inet::testing::ReadAll;
using platform::inet::testing::TestCertificates;
using platform::inet::testing::TestClient;
using testing::DevsimProcess;
using testing::ReadText;

constexpr const char* kFixture = R"([device]
security_policy = 2
[user]
name = alice
password = s3cret&<
display_name = Alice
[coverpage]
book = shared
id = 5
name = Standard
[cgi /slow]
fault = drip
drip_interval_ms = 200
[cgi /quiet]
fault = silent
[cgi /broken]
fault = close
close_after_bytes = 20
[cgi /huge]
fault = oversized
oversized_bytes = 2000000
[cgi /gone]
status = 404
content_type = text/html
body = "<html>gone</html>"
)";

// The Date header and the date key of one moment, as the client makes them.
struct DateAndKey {
  std::string header;
  std::string key;
};
DateAndKey Now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char header[64], key[32];
  std::strftime(header, sizeof header, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  std::strftime(key, sizeof key, "%S%H%m%Y%d%M", &utc);
  return {header, key};
}

std::string Encrypt(const std::string& password, const std::string& key) {
  char* out = nullptr;
  int length = 0;
  EXPECT_EQ(QelPasswordEncryptWithDateA(password.data(), static_cast<int>(password.size()), key.data(), 14, &out,
                                        &length),
            0);
  std::string text(out, static_cast<std::size_t>(length));
  QelCodecFree(out);
  return text;
}

struct Posted {
  DWORD error = 0;
  DWORD status = 0;
  std::string body;
};

class DevsimWeb : public ::testing::Test {
 protected:
  void StartDevsim(const std::vector<std::string>& extra = {}) {
    {
      std::ofstream(fixture()) << kFixture;
    }
    std::vector<std::string> args = {"--http-port", "0", "--fixture", fixture().string(), "--requests",
                                     requests().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, folder_.path() / "jobs", args, error)) << error;
  }
  fs::path fixture() const { return folder_.path() / "fixture.ini"; }
  fs::path requests() const { return folder_.path() / "requests"; }
  fs::path Request(int number) const {
    char name[32];
    std::snprintf(name, sizeof name, "request-%04d", number);
    return requests() / name;
  }

  // One POST as the device-command library makes it: HTTP/1.0, its headers
  // in its order, the body streamed in pieces.
  Posted Post(TestClient& client, std::uint16_t port, const char* path, const std::string& content_type,
              const std::string& body, const std::string& date, DWORD flags = INTERNET_FLAG_RELOAD) {
    Posted posted;
    HINTERNET request = client.OpenRequest(port, "POST", path, flags);
    if (!request) return {GetLastError(), 0, ""};
    const std::string headers = "Accept: application/*, text/*, image/*\r\nUser-Agent: QELClient\r\nDate: " + date +
                                "\r\nContent-Type: " + content_type + "\r\n";
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = static_cast<DWORD>(body.size());
    if (!HttpAddRequestHeadersA(request, headers.c_str(), DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW) ||
        !HttpSendRequestExA(request, &buffers, nullptr, HSR_INITIATE, 1)) {
      return {GetLastError(), 0, ""};
    }
    for (std::size_t at = 0; at < body.size(); at += 100) {
      DWORD written = 0;
      const std::string piece = body.substr(at, 100);
      if (!InternetWriteFile(request, piece.data(), static_cast<DWORD>(piece.size()), &written)) {
        return {GetLastError(), 0, ""};
      }
    }
    if (!HttpEndRequestA(request, nullptr, 0, 1)) return {GetLastError(), 0, ""};
    posted.status = QueryNumber(request, HTTP_QUERY_STATUS_CODE);
    posted.body = ReadAll(request, posted.error, 4096);
    return posted;
  }

  std::optional<XmlElement> Xml(const std::string& text) {
    std::string error;
    auto document = ParseRequestXml(text, error);
    EXPECT_TRUE(document.has_value()) << error << " in " << text;
    return document;
  }

  platform::testing::TempFolder folder_;
  DevsimProcess devsim_;
};

TEST_F(DevsimWeb, AuthenticateTakesThePasswordEncryptedWithTheDateKey) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  TestClient client;
  const DateAndKey date = Now();
  const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<REQUEST><COMMAND>AUTHENTICATE</COMMAND>"
                           "<PARAM><USER_NAME>alice</USER_NAME><PASSWORD>" +
                           Encrypt("s3cret&<", date.key) + "</PASSWORD></PARAM></REQUEST>\r\n";
  const Posted posted = Post(client, devsim_.http_port(), "/cgi-bin/Authenticate.cgi", "application/xml", body, date.header);
  ASSERT_EQ(posted.error, 0u);
  EXPECT_EQ(posted.status, 200u);
  const auto answer = Xml(posted.body);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->TextAt("RESULT"), "SUCCESS");

  const std::string reading = ReadText(Request(1) / "reading.txt");
  EXPECT_NE(reading.find("date-key: " + date.key + "\n"), std::string::npos) << reading;
  EXPECT_NE(reading.find("password: matches\n"), std::string::npos) << reading;
  const std::string raw = ReadText(Request(1) / "request.http");
  EXPECT_TRUE(raw.starts_with("POST /cgi-bin/Authenticate.cgi HTTP/1.0\r\n")) << raw;
  EXPECT_TRUE(raw.ends_with(body));
  EXPECT_EQ(raw.find("s3cret"), std::string::npos) << "the password travels encrypted";
}

TEST_F(DevsimWeb, AMultipartUploadIsReadBackByDevsim) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  TestClient client;
  const DateAndKey date = Now();
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<JOB><COMMAND>LIST</COMMAND><TYPE>COVERPAGE"
                          "</TYPE><PARAM><COVERPAGE>.@</COVERPAGE><USER_NAME>alice</USER_NAME><PASSWORD>" +
                          Encrypt("s3cret&<", date.key) +
                          "</PASSWORD><GETPRIVATECOVERPAGE>0</GETPRIVATECOVERPAGE><GETSHAREDCOVERPAGE>1"
                          "</GETSHAREDCOVERPAGE></PARAM></JOB>\r\n";
  std::string file;
  for (int i = 0; i < 512; ++i) file += static_cast<char>(i % 256);
  file += "\r\n--------Velist\r\n";  // a near miss of the boundary inside the data
  // The body as the command documents frame it: no line end after the
  // closing boundary.
  const std::string body = "--------Velisto\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1\r\n"
                           "--------Velisto\r\nContent-Disposition: form-data; name=\"datafile\"\r\n"
                           "Content-Type: application/xml\r\n\r\n" + xml +
                           "\r\n--------Velisto\r\nContent-Disposition: form-data; name=\"binfile\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" + file + "\r\n--------Velisto--";
  const Posted posted =
      Post(client, devsim_.http_port(), "/UPCMD.CGI", "multipart/form-data; boundary=------Velisto", body, date.header);
  ASSERT_EQ(posted.error, 0u);
  ASSERT_EQ(posted.status, 200u) << ReadText(Request(1) / "reading.txt");
  const auto answer = Xml(posted.body);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->TextAt("CODE"), "600");
  EXPECT_EQ(answer->TextAt("COVERPAGE/NAME"), "Standard");

  const std::string reading = ReadText(Request(1) / "reading.txt");
  EXPECT_NE(reading.find("part: 1 name=version type= bytes=1\n"), std::string::npos) << reading;
  EXPECT_NE(reading.find("part: 2 name=datafile type=application/xml bytes=" + std::to_string(xml.size())),
            std::string::npos) << reading;
  EXPECT_NE(reading.find("part: 3 name=binfile type=application/octet-stream bytes=" + std::to_string(file.size())),
            std::string::npos) << reading;
  EXPECT_NE(reading.find("password: matches\n"), std::string::npos) << reading;
  EXPECT_EQ(ReadText(Request(1) / "part-1"), "1");
  EXPECT_EQ(ReadText(Request(1) / "part-2"), xml);
  EXPECT_EQ(ReadText(Request(1) / "part-3"), file);
  EXPECT_TRUE(ReadText(Request(1) / "request.http").ends_with(body));
}

TEST_F(DevsimWeb, TheFixturesFaultsReachTheClientAsItsErrors) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim());
  struct Case {
    const char* path;
    DWORD expected_error;
    DWORD expected_status;
  };
  constexpr Case kCases[] = {
      {"/quiet", ERROR_INTERNET_TIMEOUT, 0},                 // the receive time-out
      {"/slow", ERROR_INTERNET_TIMEOUT, 0},                  // the overall deadline
      {"/broken", ERROR_HTTP_INVALID_SERVER_RESPONSE, 0},    // the head cut off
      {"/huge", ERROR_HTTP_INVALID_SERVER_RESPONSE, 0},      // past the answer limit
      {"/gone", 0, 404},
  };
  ClientLimits limits;
  limits.receive_timeout_ms = 300;
  limits.request_deadline_ms = 1000;
  limits.max_answer_bytes = 1000000;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    TestClient client(limits);
    const Posted posted = Post(client, devsim_.http_port(), c.path, "application/xml",
                               "<REQUEST><COMMAND>GETUSERLIST</COMMAND></REQUEST>", Now().header);
    EXPECT_EQ(posted.error, c.expected_error);
    if (c.expected_status) {
      EXPECT_EQ(posted.status, c.expected_status);
      EXPECT_EQ(posted.body, "<html>gone</html>");
    }
  }
}

TEST_F(DevsimWeb, HttpsWithACertificateTheMachineTrusts) {
  TestCertificates certificates;
  ASSERT_TRUE(certificates.ok()) << certificates.error();
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("ExtraCAFile=" + certificates.ca_file().string() + "\n");
  ASSERT_NO_FATAL_FAILURE(StartDevsim({"--https-port", "0", "--tls-cert", certificates.good().certificate.string(),
                                       "--tls-key", certificates.good().key.string()}));
  ASSERT_NE(devsim_.https_port(), 0);
  TestClient client;
  const Posted posted = Post(client, devsim_.https_port(), "/cgi-bin/GetMachineSettings.cgi", "application/xml",
                             "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>", Now().header,
                             INTERNET_FLAG_SECURE);
  ASSERT_EQ(posted.error, 0u);
  const auto answer = Xml(posted.body);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->TextAt("SECURITYPOLICY"), "2");
  EXPECT_TRUE(ReadText(Request(1) / "request.http").starts_with("POST /cgi-bin/GetMachineSettings.cgi HTTP/1.0\r\n"))
      << "kept as decrypted";
}

}  // namespace
}  // namespace devsim
