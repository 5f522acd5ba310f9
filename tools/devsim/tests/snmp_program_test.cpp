// devsim's SNMP agent as a child on 127.0.0.1, asked by Net-SNMP's snmpget
// and snmpwalk: the description from the fixture, the system group, and no
// answer to another community.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devsim_process.h"
#include "run_program.h"
#include "temp_folder.h"

namespace devsim {
namespace {

using devsim::testing::DevsimProcess;

class DevsimSnmpPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("MIBS", "", 1);  // no MIB files: numbers in, numbers out
    WriteFixture("Norvane MF-7350 fax");
    std::string error;
    ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, folder_.path() / "jobs",
                              {"--snmp-port", "0", "--fixture", fixture_.string()}, error))
        << error;
    ASSERT_NE(devsim_.snmp_port(), 0);
    agent_ = "127.0.0.1:" + std::to_string(devsim_.snmp_port());
  }

  // Replaces the fixture whole, as a running devsim may see it.
  void WriteFixture(const std::string& description) {
    const auto next = folder_.path() / "fixture.next";
    std::ofstream(next) << "[device]\nsys_descr = " << description << "\n";
    std::filesystem::rename(next, fixture_);
  }

  platform::testing::ProgramResult Ask(const std::vector<std::string>& arguments) {
    return platform::testing::RunProgram(arguments);
  }

  platform::testing::TempFolder folder_;
  std::filesystem::path fixture_ = folder_.path() / "fixture.ini";
  DevsimProcess devsim_;
  std::string agent_;
};

TEST_F(DevsimSnmpPeer, AnswersSysDescrFromTheFixtureInEitherVersion) {
  for (const char* version : {"1", "2c"}) {
    SCOPED_TRACE(version);
    const auto got = Ask({"snmpget", "-v", version, "-c", "tarnox", "-On", "-Oqv", agent_, "1.3.6.1.2.1.1.1.0"});
    ASSERT_EQ(got.exit_code, 0) << got.errors;
    EXPECT_EQ(got.output, "\"Norvane MF-7350 fax\"\n");
  }
  // The fixture is read for every request.
  WriteFixture("Norvane MF-9000");
  const auto changed = Ask({"snmpget", "-v", "1", "-c", "tarnox", "-Oqv", agent_, "1.3.6.1.2.1.1.1.0"});
  EXPECT_EQ(changed.output, "\"Norvane MF-9000\"\n");
  EXPECT_TRUE(devsim_.WaitForOutput("devsim: snmp: get 1.3.6.1.2.1.1.1.0\n"));
}

TEST_F(DevsimSnmpPeer, SnmpwalkWalksTheSystemGroup) {
  const auto walked = Ask({"snmpwalk", "-v", "2c", "-c", "tarnox", "-On", "-Oq", agent_, "1.3.6.1.2.1.1"});
  ASSERT_EQ(walked.exit_code, 0) << walked.errors;
  std::vector<std::string> oids;
  std::istringstream lines(walked.output);
  for (std::string line; std::getline(lines, line);) {
    // The group is the end of the agent's view: snmpwalk shows the
    // endOfMibView it ends on as a line of its own.
    if (line.find("No more variables") == std::string::npos) oids.push_back(line.substr(0, line.find(' ')));
  }
  EXPECT_EQ(oids, (std::vector<std::string>{".1.3.6.1.2.1.1.1.0", ".1.3.6.1.2.1.1.2.0", ".1.3.6.1.2.1.1.3.0",
                                            ".1.3.6.1.2.1.1.4.0", ".1.3.6.1.2.1.1.5.0", ".1.3.6.1.2.1.1.6.0",
                                            ".1.3.6.1.2.1.1.7.0"}));
  const auto missing = Ask({"snmpget", "-v", "2c", "-c", "tarnox", "-On", agent_, "1.3.6.1.2.1.1.99.0"});
  EXPECT_NE(missing.output.find("No Such Object"), std::string::npos) << missing.output;
}

TEST_F(DevsimSnmpPeer, AnotherCommunityGetsNoAnswer) {
  const auto got = Ask({"snmpget", "-v", "1", "-c", "public", "-t", "0.2", "-r", "1", agent_, "1.3.6.1.2.1.1.1.0"});
  EXPECT_NE(got.exit_code, 0);
  EXPECT_NE(got.errors.find("Timeout"), std::string::npos) << got.errors;
  EXPECT_TRUE(devsim_.WaitForOutput("devsim: snmp: get 1.3.6.1.2.1.1.1.0: no answer\n"));
}

}  // namespace
}  // namespace devsim
