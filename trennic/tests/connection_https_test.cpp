// The connection over HTTPS against devsim, with certificates the openssl
// program makes: a request to a device whose certificate the machine trusts
// goes through with the secure flag alone; the platform's checks refuse a
// certificate for another name, an expired one and one of an unknown issuer.
#include <gtest/gtest.h>

#include <string>

#include "net_fixture.h"
#include "support/test_certificates.h"

namespace trennic::testing {
namespace {

using platform::inet::testing::ServerCertificate;
using platform::inet::testing::TestCertificates;

class ConnectionHttpsPeer : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_TRUE(certificates_.ok()) << certificates_.error();
    root_.WriteMachineIni("ExtraCAFile=" + certificates_.ca_file().string() + "\n");
  }

  TestCertificates certificates_;
};

TEST_F(ConnectionHttpsPeer, ASecureRequestGoesThroughWithTheSecureFlagAlone) {
  ASSERT_NO_FATAL_FAILURE(StartDevsim(certificates_.good().certificate, certificates_.good().key));
  SwitchLogOn();
  net_->SetSecure(TRUE);
  net_->SetCredentials(kDeviceUser, kDevicePassword);
  Command("GETMACHINESETTINGS");
  ASSERT_TRUE(net_->NetPostXml(https_port(), "/cgi-bin/GetMachineSettings.cgi", document_)) << net_->GetLastError();
  EXPECT_EQ(TextOf(kNetSecurityPolicy), "2");
  EXPECT_TRUE(RecordedRequest(1).starts_with("POST /cgi-bin/GetMachineSettings.cgi HTTP/1.0\r\n"));
  EXPECT_EQ(HeaderValue(1, "Authorization"), std::string("Basic ") + kDeviceCredentials);
  // INTERNET_FLAG_RELOAD is what asks the layer for Cache-Control: without
  // it the request carries none.
  EXPECT_EQ(HeaderValue(1, "Cache-Control"), "");
  EXPECT_NE(LogText().find("OpenRequest (HTTPS)\r\n"), std::string::npos);

  // Plain HTTP on the same device again has the cache flags.
  net_->SetSecure(FALSE);
  Command("GETMACHINESETTINGS");
  ASSERT_TRUE(net_->NetPostXml(http_port(), "/cgi-bin/GetMachineSettings.cgi", document_)) << net_->GetLastError();
  EXPECT_EQ(HeaderValue(2, "Cache-Control"), "no-cache");
}

TEST_F(ConnectionHttpsPeer, TheCertificateChecksStayInForce) {
  struct Case {
    const char* what;
    const ServerCertificate& certificate;
    DWORD error;
  };
  const Case cases[] = {
      {"another name", certificates_.wrong_name(), ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {"expired", certificates_.expired(), ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"an unknown issuer", certificates_.unknown_issuer(), ERROR_INTERNET_INVALID_CA},
  };
  net_ = CQelNet::Create("127.0.0.1");
  ASSERT_NE(net_, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::testing::SimulatedDevice device;
    ASSERT_NO_FATAL_FAILURE(LaunchDevsim(device, c.certificate.certificate, c.certificate.key));
    net_->SetSecure(TRUE);
    Command("GETMACHINESETTINGS");
    EXPECT_FALSE(net_->NetPostXml(device.https_port(), "/cgi-bin/GetMachineSettings.cgi", document_));
    EXPECT_EQ(net_->GetLastError(), c.error);
  }
}

}  // namespace
}  // namespace trennic::testing
