// The library against Debian's snmpd on 127.0.0.2, started by each test with
// a configuration of its own: what a real agent answers to gets, get-nexts
// and walks in both versions, and a community it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "snmpd_peer.h"
#include "sorvald_library.h"
#include "temp_machine_root.h"

namespace {

using platform::snmp::testing::SnmpdPeer;
using platform::snmp::testing::SnmpdSettings;
using sorvald_test::SorvaldLibrary;

std::string TextOf(const SNMPVALUE& value) {
  return std::string(static_cast<const char*>(value.data), value.value.count);
}

class SorvaldSnmpdPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.complete());
    if (!SnmpdPeer::FindProgram()) GTEST_SKIP() << "snmpd is not installed (Debian package snmpd)";
    std::string why;
    snmpd_ = SnmpdPeer::Start(settings_, why);
    ASSERT_TRUE(snmpd_) << why;
    root_.WriteMachineIni("SnmpPort=" + std::to_string(snmpd_->port()) + "\n");
  }
  void TearDown() override {
    if (session_) library_.Close(session_);
  }

  HANDLE Open(WORD version, const char* community = "tarnox") {
    session_ = library_.OpenA(version, SnmpdPeer::kAddress, community);
    return session_;
  }
  void Close() {
    library_.Close(session_);
    session_ = nullptr;
  }

  SnmpdSettings settings_;
  platform::testing::TempMachineRoot root_;
  SorvaldLibrary library_;
  std::unique_ptr<SnmpdPeer> snmpd_;
  HANDLE session_ = nullptr;
};

TEST_F(SorvaldSnmpdPeer, GetsTheDescriptionInEitherVersion) {
  for (WORD version : {SNMP_VERSION_1, SNMP_VERSION_2C}) {
    SCOPED_TRACE(version);
    ASSERT_NE(Open(version), nullptr);
    SNMPVALUE value{};
    ASSERT_TRUE(library_.GetW(session_, u"1.3.6.1.2.1.1.1.0", &value));
    EXPECT_EQ(value.type, SNMPVALUE_OCTETS);
    EXPECT_EQ(value.value.count, settings_.sys_descr.size());
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value.data)), u"Norvane MF-7350 fax");
    library_.ReleaseValueW(&value);
    EXPECT_EQ(value.data, nullptr);
    Close();
  }
}

TEST_F(SorvaldSnmpdPeer, GetNextOfTheDescriptionIsTheObjectId) {
  ASSERT_NE(Open(SNMP_VERSION_2C), nullptr);
  SNMPVALUE value{};
  ASSERT_TRUE(library_.GetNextA(session_, "1.3.6.1.2.1.1.1.0", &value));
  EXPECT_EQ(value.type, SNMPVALUE_OID);
  ASSERT_GE(value.value.count, 7u);
  const auto* components = static_cast<const std::uint32_t*>(value.data);
  EXPECT_EQ(std::vector<std::uint32_t>(components, components + 7), (std::vector<std::uint32_t>{1, 3, 6, 1, 4, 1, 8072}))
      << "Net-SNMP's enterprise";
  library_.ReleaseValueA(&value);

  SNMPVALUE name{};
  ASSERT_TRUE(library_.GetA(session_, "system.sysName.0", &name));
  EXPECT_EQ(TextOf(name), settings_.sys_name);
  library_.ReleaseValueA(&name);
}

TEST_F(SorvaldSnmpdPeer, WalksTheSystemGroupAsSnmpwalkDoes) {
  // snmpwalk, Net-SNMP's own walker, says how many objects the group has.
  ::setenv("MIBS", "", 1);
  const std::string agent = std::string(SnmpdPeer::kAddress) + ":" + std::to_string(snmpd_->port());
  const auto walked = platform::testing::RunProgram(
      {"snmpwalk", "-v2c", "-c", "tarnox", "-On", "-Oq", agent, "1.3.6.1.2.1.1"});
  ASSERT_EQ(walked.exit_code, 0) << walked.errors;
  std::size_t lines = 0;
  std::istringstream output(walked.output);
  for (std::string line; std::getline(output, line);) lines += !line.empty();
  ASSERT_GT(lines, 6u);

  for (WORD version : {SNMP_VERSION_1, SNMP_VERSION_2C}) {
    SCOPED_TRACE(version);
    ASSERT_NE(Open(version), nullptr);
    SNMPVALUES values{};
    ASSERT_TRUE(library_.SubTreeA(session_, "1.3.6.1.2.1.1", &values));
    EXPECT_EQ(values.count, lines);
    ASSERT_GE(values.count, 6u);
    EXPECT_EQ(TextOf(values.items[0]), settings_.sys_descr);
    EXPECT_EQ(values.items[1].type, SNMPVALUE_OID);
    EXPECT_EQ(values.items[2].type, SNMPVALUE_TIMETICKS);
    EXPECT_EQ(TextOf(values.items[3]), settings_.sys_contact);
    EXPECT_EQ(TextOf(values.items[4]), settings_.sys_name);
    EXPECT_EQ(TextOf(values.items[5]), settings_.sys_location);
    library_.ReleaseValuesA(&values);
    Close();
  }
}

TEST_F(SorvaldSnmpdPeer, AMissingObjectIsNoSuchNameInV1AndAnExceptionInV2c) {
  struct MissingCase {
    WORD version;
    const char* oid;
    SHORT type;
  };
  constexpr MissingCase kCases[] = {
      {SNMP_VERSION_1, "1.3.6.1.2.1.1.99.0", SNMPVALUE_NULL},  // noSuchName: the binding comes back as sent
      {SNMP_VERSION_2C, "1.3.6.1.2.1.1.99.0", SNMPVALUE_NOSUCHOBJECT},
      {SNMP_VERSION_2C, "1.3.6.1.2.1.1.1.1", SNMPVALUE_NOSUCHINSTANCE},
  };
  for (const MissingCase& c : kCases) {
    SCOPED_TRACE(c.oid);
    ASSERT_NE(Open(c.version), nullptr);
    SNMPVALUE value{};
    ASSERT_TRUE(library_.GetA(session_, c.oid, &value));
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.data, nullptr);
    Close();
  }
  ASSERT_NE(Open(SNMP_VERSION_2C), nullptr);
  SNMPVALUE past_the_end{};
  ASSERT_TRUE(library_.GetNextA(session_, "2.0", &past_the_end));
  EXPECT_EQ(past_the_end.type, SNMPVALUE_ENDOFMIBVIEW);
}

TEST_F(SorvaldSnmpdPeer, AWrongCommunityEndsAfterTheTimeOutsAndRetries) {
  // snmpd does not answer a community it does not know. Without a response
  // wait, the request ends when WinSNMP's time-outs and retries are spent.
  ASSERT_NE(Open(SNMP_VERSION_1, "wrong"), nullptr);
  library_.SetResponseWaitTime(session_, 0);
  library_.SetTimeOut(session_, 100);
  library_.SetRetryCount(session_, 2);
  SNMPVALUE value{};
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  Close();

  // snmpd counted each of the three transmissions as a bad community.
  ASSERT_NE(Open(SNMP_VERSION_2C), nullptr);
  SNMPVALUE bad_communities{};
  ASSERT_TRUE(library_.GetA(session_, "1.3.6.1.2.1.11.4.0", &bad_communities));
  EXPECT_EQ(bad_communities.type, SNMPVALUE_COUNTER32);
  EXPECT_EQ(bad_communities.value.ulValue, 3u);
}

}  // namespace
