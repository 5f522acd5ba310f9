#include "net_fixture.h"

#include <chrono>
#include <thread>

namespace trennic::testing {
namespace {

namespace fs = std::filesystem;

std::string DeviceFixture() {
  return std::string("[device]\nsecurity_policy = 2\n") +
         "[user]\nname = " + kDeviceUser + "\npassword = " + kDevicePassword + "\ndisplay_name = Alice\n" +
         "[cgi /gone]\nstatus = 404\ncontent_type = text/html\nbody = \"<html>gone</html>\"\n"
         "[cgi /empty]\nstatus = 200\nbody = \"\"\n"
         "[cgi /charset]\ncontent_type = \"text/xml; charset=UTF-8\"\n"
         "body = \"<RESPONSE><RESULT>SUCCESS</RESULT></RESPONSE>\"\n"
         "[cgi /upload]\nbody = \"<RESPONSE><RESULT>STORED</RESULT></RESPONSE>\"\n"
         "[cgi /quiet]\nfault = silent\n"
         "[cgi /slow]\nfault = drip\ndrip_interval_ms = 100\nbody = \"<RESPONSE>" + std::string(400, 'd') +
         "</RESPONSE>\"\n"
         "[cgi /file.bin]\ncontent_type = application/octet-stream\nbody = \"\\x00\\xff" + std::string(70000, '7') +
         "\"\n";
}

}  // namespace

void NetTest::SetUp() {
  TrennicTest::SetUp();
  document_ = CQelCmd::Create(kNetTags);
  ASSERT_NE(document_, nullptr);
}

void NetTest::TearDown() {
  delete net_;
  delete document_;
  TrennicTest::TearDown();
}

void NetTest::StartDevsim(const fs::path& certificate, const fs::path& key) {
  ASSERT_NO_FATAL_FAILURE(LaunchDevsim(device_, certificate, key));
  net_ = CQelNet::Create("127.0.0.1");
  ASSERT_NE(net_, nullptr);
}

void NetTest::LaunchDevsim(devsim::testing::SimulatedDevice& device, const fs::path& certificate,
                           const fs::path& key) {
  const devsim::testing::TlsFiles tls{certificate, key};
  std::string error;
  ASSERT_TRUE(device.Start(TRENNIC_TEST_DEVSIM, DeviceFixture(), error, certificate.empty() ? nullptr : &tls))
      << error;
}

std::vector<std::string> NetTest::HeaderNames(int number) const {
  const std::string raw = RecordedRequest(number);
  std::vector<std::string> names;
  std::size_t at = raw.find("\r\n");
  while (at != std::string::npos && at + 2 < raw.size()) {
    const std::size_t end = raw.find("\r\n", at + 2);
    if (end == std::string::npos || end == at + 2) break;
    const std::string line = raw.substr(at + 2, end - at - 2);
    names.push_back(line.substr(0, line.find(':')));
    at = end;
  }
  return names;
}

std::string NetTest::HeaderValue(int number, const std::string& name) const {
  const std::string raw = RecordedRequest(number);
  const std::string head = raw.substr(0, raw.find("\r\n\r\n") + 2);
  const std::size_t at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  const std::size_t start = at + name.size() + 4;
  return head.substr(start, head.find("\r\n", start) - start);
}

void NetTest::Command(const char* command) {
  document_->Reset();
  ASSERT_NE(document_->BeginElement(kNetRequest), nullptr);
  ASSERT_NE(document_->AddElement(kNetCommand, command), nullptr);
  document_->EndElement();
}

std::string NetTest::TextOf(int tag) {
  const CXmlNode* node = document_->FindFirst(tag);
  return node != nullptr ? std::string(node->m_strText.GetView()) : "<none>";
}

bool NetTest::WaitForLog(const std::string& text) const {
  const auto give_up = std::chrono::steady_clock::now() + devsim::testing::kWaitLimit;
  while (std::chrono::steady_clock::now() < give_up) {
    if (LogText().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace trennic::testing
