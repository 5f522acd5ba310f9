// The SNMP agent's answers on hand-made requests, its fixture keys and its
// option.
#include "snmp_agent.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "options.h"

namespace devsim {
namespace {

using namespace platform::snmp;

const Oid kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};
const Oid kSysObjectId = {1, 3, 6, 1, 2, 1, 1, 2, 0};
const Oid kSysServices = {1, 3, 6, 1, 2, 1, 1, 7, 0};
const Oid kMissing = {1, 3, 6, 1, 2, 1, 1, 99, 0};

Message Request(std::int32_t version, std::uint8_t type, std::vector<Oid> names, std::string community = "tarnox") {
  Message request{version, std::move(community), Pdu{type, 17, 0, 0, {}}};
  for (auto& name : names) request.pdu.bindings.push_back(VarBind{std::move(name), Value{}});
  return request;
}

TEST(AnswerSnmpRequest, AnswersAsAnAgentOfEitherVersion) {
  const SnmpMib mib = SystemGroup("Norvane MF-7350 fax", 744);
  struct AnswerCase {
    const char* name;
    Message request;
    std::int32_t error_status;
    std::int32_t error_index;
    std::vector<VarBind> bindings;
  };
  const AnswerCase kCases[] = {
      {"v1 get", Request(kVersion1, kPduGet, {kSysDescr}), 0, 0, {{kSysDescr, Value::Text("Norvane MF-7350 fax")}}},
      {"v2c get-next", Request(kVersion2c, kPduGetNext, {kSysDescr}), 0, 0, {{kSysObjectId, Value::ObjectId({0, 0})}}},
      {"get-next of the group", Request(kVersion1, kPduGetNext, {{1, 3, 6, 1, 2, 1, 1}}), 0, 0,
       {{kSysDescr, Value::Text("Norvane MF-7350 fax")}}},
      {"v2c get of a missing object", Request(kVersion2c, kPduGet, {kSysDescr, kMissing}), 0, 0,
       {{kSysDescr, Value::Text("Norvane MF-7350 fax")}, {kMissing, Value::Empty(kSyntaxNoSuchObject)}}},
      {"v2c past the end", Request(kVersion2c, kPduGetNext, {kSysServices}), 0, 0,
       {{kSysServices, Value::Empty(kSyntaxEndOfMibView)}}},
      {"v1 get of a missing object", Request(kVersion1, kPduGet, {kSysDescr, kMissing}), kErrorNoSuchName, 2,
       {{kSysDescr, Value{}}, {kMissing, Value{}}}},
      {"v1 past the end", Request(kVersion1, kPduGetNext, {kSysServices}), kErrorNoSuchName, 1,
       {{kSysServices, Value{}}}},
  };
  for (const AnswerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto answer = AnswerSnmpRequest(c.request, mib, "tarnox");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->version, c.request.version);
    EXPECT_EQ(answer->community, "tarnox");
    EXPECT_EQ(answer->pdu.type, kPduResponse);
    EXPECT_EQ(answer->pdu.request_id, 17);
    EXPECT_EQ(answer->pdu.error_status, c.error_status);
    EXPECT_EQ(answer->pdu.error_index, c.error_index);
    EXPECT_EQ(answer->pdu.bindings, c.bindings);
    EXPECT_TRUE(EncodeMessage(*answer)) << "it goes on the wire";
  }
}

TEST(AnswerSnmpRequest, IgnoresOtherCommunitiesAndWhatIsNoRequest) {
  const SnmpMib mib = SystemGroup("d", 0);
  EXPECT_FALSE(AnswerSnmpRequest(Request(kVersion1, kPduGet, {kSysDescr}, "public"), mib, "tarnox"));
  EXPECT_FALSE(AnswerSnmpRequest(Request(kVersion1, kPduResponse, {kSysDescr}), mib, "tarnox"));
}

TEST(SystemGroup, HasTheSevenObjectsInOrder) {
  const SnmpMib mib = SystemGroup("d", 1234);
  ASSERT_EQ(mib.size(), 7u);
  std::uint32_t expected = 1;
  for (const auto& [oid, value] : mib) EXPECT_EQ(oid, (Oid{1, 3, 6, 1, 2, 1, 1, expected++, 0}));
  EXPECT_EQ(mib.at({1, 3, 6, 1, 2, 1, 1, 3, 0}), Value::Unsigned(kSyntaxTimeTicks, 1234));
}

TEST(ParseFixture, ReadsTheSnmpAgentsKeys) {
  std::string error;
  auto defaults = ParseFixture("[device]\n", error);
  ASSERT_TRUE(defaults) << error;
  EXPECT_EQ(defaults->sys_descr, "");
  EXPECT_EQ(defaults->snmp_community, "tarnox");
  auto set = ParseFixture("[device]\nsys_descr = \"Norvane  MF-7350\"\nsnmp_community = private\n", error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->sys_descr, "Norvane  MF-7350");
  EXPECT_EQ(set->snmp_community, "private");
}

TEST(ParseOptions, ReadsTheSnmpPort) {
  std::string error;
  const std::vector<const char*> given = {"--out", "d", "--snmp-port", "0"};
  auto options = ParseOptions(std::span<const char* const>(given.data(), given.size()), error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->snmp_port, std::optional<std::uint16_t>(0));
  const std::vector<const char*> without = {"--out", "d"};
  EXPECT_FALSE(ParseOptions(std::span<const char* const>(without.data(), without.size()), error)->snmp_port);
  const std::vector<const char*> too_large = {"--out", "d", "--snmp-port=65536"};
  EXPECT_FALSE(ParseOptions(std::span<const char* const>(too_large.data(), too_large.size()), error));
}

}  // namespace
}  // namespace devsim
