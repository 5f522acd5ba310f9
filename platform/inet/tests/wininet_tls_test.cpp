// HTTPS against cpp-httplib's TLS server on 127.0.0.1 with certificates the
// openssl program makes (a peer test): the certificate checks hold, and
// machine.ini's ExtraCAFile is what makes the test CA trusted.
#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "support/test_certificates.h"
#include "support/test_client.h"
#include "temp_machine_root.h"

namespace platform::inet::testing {
namespace {

// A TLS server with one certificate, answering "secure" to GET /.
class TlsServer {
 public:
  explicit TlsServer(const ServerCertificate& certificate)
      : server_(certificate.certificate.c_str(), certificate.key.c_str()) {
    server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("secure", "text/plain");
    });
    port_ = static_cast<std::uint16_t>(server_.bind_to_any_port("127.0.0.1"));
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TlsServer() {
    server_.stop();
    thread_.join();
  }
  bool valid() const { return server_.is_valid() && port_ > 0; }
  std::uint16_t port() const { return port_; }

 private:
  httplib::SSLServer server_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

class WinInetTlsPeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { certificates_ = new TestCertificates; }
  static void TearDownTestSuite() { delete certificates_; }
  void SetUp() override { ASSERT_TRUE(certificates_->ok()) << certificates_->error(); }

  // The result of GET / over HTTPS: the body, or the error.
  static std::pair<std::string, DWORD> Fetch(const ServerCertificate& certificate) {
    TlsServer server(certificate);
    EXPECT_TRUE(server.valid());
    TestClient client;
    HINTERNET request = client.OpenRequest(server.port(), "GET", "/", INTERNET_FLAG_SECURE);
    if (!HttpSendRequestA(request, nullptr, 0, nullptr, 0)) return {"", GetLastError()};
    DWORD error = 0;
    std::string body = ReadAll(request, error);
    return {body, error};
  }

  static TestCertificates* certificates_;
  platform::testing::TempMachineRoot root_;
};
TestCertificates* WinInetTlsPeer::certificates_ = nullptr;

TEST_F(WinInetTlsPeer, EachCertificateFaultHasItsError) {
  root_.WriteMachineIni("ExtraCAFile=" + certificates_->ca_file().string() + "\n");
  struct Case {
    const char* what;
    const ServerCertificate& certificate;
    DWORD expected;
  };
  const Case kCases[] = {
      {"a good certificate", certificates_->good(), 0},
      {"a certificate for another name", certificates_->wrong_name(), ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {"an expired certificate", certificates_->expired(), ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"a certificate of an untrusted issuer", certificates_->unknown_issuer(), ERROR_INTERNET_INVALID_CA},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto [body, error] = Fetch(c.certificate);
    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(body, c.expected == 0 ? "secure" : "");
  }
}

TEST_F(WinInetTlsPeer, WithoutTheExtraCaFileTheTestCaIsNotTrusted) {
  const auto [body, error] = Fetch(certificates_->good());
  EXPECT_EQ(error, ERROR_INTERNET_INVALID_CA);
}

TEST_F(WinInetTlsPeer, AnExtraCaFileThatCannotBeReadAddsNothing) {
  root_.WriteMachineIni("ExtraCAFile=" + (root_.path() / "missing.pem").string() + "\n");
  const auto [body, error] = Fetch(certificates_->good());
  EXPECT_EQ(error, ERROR_INTERNET_INVALID_CA);
}

}  // namespace
}  // namespace platform::inet::testing
