// SnmpMgrStrToOid and the utility memory calls.
#include <gtest/gtest.h>

#include "platform/snmp/mgmtapi.h"
#include "platform/snmp/snmp_message.h"
#include "platform/snmp/snmp_util.h"

namespace {

TEST(SnmpMgrStrToOid, ReadsNamesUnderMib2OrFromTheRoot) {
  struct NameCase {
    const char* text;
    const char* oid;  // null: refused
  };
  // Names without a leading dot, words or numbers, are read under mib-2 (1.3.6.1.2.1), and a
  // leading dot starts at the root. Word names are case-sensitive, and each component must fit in
  // 32 bits, so 4294967296 is refused.
  constexpr NameCase kCases[] = {
      {"system.sysDescr.0", "1.3.6.1.2.1.1.1.0"},
      {"system", "1.3.6.1.2.1.1"},
      {"1.1.0", "1.3.6.1.2.1.1.1.0"},
      {"system.sysName.0", "1.3.6.1.2.1.1.5.0"},
      {".iso.org.dod.internet.mgmt.mib-2.system.sysUpTime.0", "1.3.6.1.2.1.1.3.0"},
      {".1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.1.0"},
      {".iso.3.dod.1.private.enterprises.8072", "1.3.6.1.4.1.8072"},
      {"sysDescr.0", nullptr},  // not a child of mib-2
      {"system.sysdescr.0", nullptr},
      {"system..0", nullptr},
      {"system.", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"system.4294967296", nullptr},
      {"system.1x", nullptr},
  };
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.text);
    // idLength starts at 77 so that a refused name can be shown to leave the output untouched.
    AsnObjectIdentifier oid{77, nullptr};
    const BOOL read = SnmpMgrStrToOid(const_cast<LPSTR>(c.text), &oid);
    if (!c.oid) {
      EXPECT_FALSE(read);
      EXPECT_EQ(oid.idLength, 77u) << "untouched";
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(platform::snmp::OidToText(std::span(oid.ids, oid.idLength)), c.oid);
    // Each successful read hands back ids that the caller frees with SnmpUtilMemFree.
    SnmpUtilMemFree(oid.ids);
  }
}

TEST(SnmpUtilMemAlloc, GivesZeroedBlocksAndFreeTakesNull) {
  auto* bytes = static_cast<unsigned char*>(SnmpUtilMemAlloc(64));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
  SnmpUtilMemFree(bytes);
  // Zero bytes still yields a non-null block, which SnmpUtilMemFree then releases.
  void* empty = SnmpUtilMemAlloc(0);
  EXPECT_NE(empty, nullptr);
  SnmpUtilMemFree(empty);
  // std::free ignores null, so freeing nothing is allowed.
  SnmpUtilMemFree(nullptr);
}

}  // namespace
