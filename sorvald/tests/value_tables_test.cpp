// The per-syntax copies and converters, on values made by hand: every type
// code, its number or count, its data in the A and the W form, and the
// release.
#include "value_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "temp_machine_root.h"

namespace {

using namespace sorvald;

TEST(SyntaxTable, ListsTheSyntaxesInOrderInBothTables) {
  constexpr smiUINT32 kOrder[kSyntaxRows] = {0x02, 0x02, 0x47, 0x41, 0x42, 0x43, 0x46, 0x04, 0x03,
                                             0x44, 0x45, 0x40, 0x05, 0x80, 0x81, 0x82, 0x06};
  for (std::size_t i = 0; i < kSyntaxRows; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SyntaxTable[i].syntax, kOrder[i]);
    EXPECT_EQ(ValueConverterTable[i].syntax, kOrder[i]);
  }
}

smiVALUE Number(smiUINT32 syntax, smiUINT32 number) {
  smiVALUE value{};
  value.syntax = syntax;
  value.value.uNumber = number;
  return value;
}

smiVALUE Bytes(smiUINT32 syntax, std::vector<smiBYTE>& bytes) {
  smiVALUE value{};
  value.syntax = syntax;
  value.value.string = smiOCTETS{static_cast<smiUINT32>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
  return value;
}

TEST(HandOutValue, GivesEachNumberTypeItsCodeAndNumber) {
  struct NumberCase {
    const char* name;
    smiVALUE value;
    SHORT type;
    ULONGLONG number;
  };
  smiVALUE counter64{};
  counter64.syntax = SNMP_SYNTAX_CNTR64;
  counter64.value.hNumber = smiCNTR64{1, 2};
  smiVALUE negative{};
  negative.syntax = SNMP_SYNTAX_INT;
  negative.value.sNumber = -5;
  const NumberCase kCases[] = {
      {"integer", negative, SNMPVALUE_INTEGER, 0xFFFFFFFBull},
      {"unsigned32", Number(SNMP_SYNTAX_UINT32, 7), SNMPVALUE_UNSIGNED32, 7},
      {"counter32", Number(SNMP_SYNTAX_CNTR32, 0xFFFFFFFFu), SNMPVALUE_COUNTER32, 0xFFFFFFFFull},
      {"gauge32", Number(SNMP_SYNTAX_GAUGE32, 10000000), SNMPVALUE_GAUGE32, 10000000},
      {"timeticks", Number(SNMP_SYNTAX_TIMETICKS, 744), SNMPVALUE_TIMETICKS, 744},
      {"counter64 of high 1 and low 2", counter64, SNMPVALUE_COUNTER64, (1ull << 32) + 2},
      {"null", Number(SNMP_SYNTAX_NULL, 0), SNMPVALUE_NULL, 0},
      {"noSuchObject", Number(SNMP_SYNTAX_NOSUCHOBJECT, 0), SNMPVALUE_NOSUCHOBJECT, 0},
      {"noSuchInstance", Number(SNMP_SYNTAX_NOSUCHINSTANCE, 0), SNMPVALUE_NOSUCHINSTANCE, 0},
      {"endOfMibView", Number(SNMP_SYNTAX_ENDOFMIBVIEW, 0), SNMPVALUE_ENDOFMIBVIEW, 0},
  };
  for (const NumberCase& c : kCases) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (wide ? " W" : " A"));
      SNMPVALUE out{};
      ASSERT_TRUE(HandOutValue(c.value, wide, out));
      EXPECT_EQ(out.type, c.type);
      EXPECT_EQ(out.value.ullValue, c.number);
      EXPECT_EQ(out.data, nullptr);
      if (c.type == SNMPVALUE_INTEGER) {
        EXPECT_EQ(out.value.lValue, -5);
      }
      ReleaseHandedOutValue(out);
    }
  }
}

TEST(HandOutValue, GivesTextsAsBytesInTheAFormAndFromTheCodePageInTheWForm) {
  platform::testing::TempMachineRoot root;  // code page 932
  struct TextCase {
    const char* name;
    smiUINT32 syntax;
    std::vector<smiBYTE> bytes;
    SHORT type;
    std::string ansi;      // the A form's text (its count is its length)
    std::u16string wide;   // the W form's text (its count is its length)
  };
  const TextCase kCases[] = {
      {"octets", SNMP_SYNTAX_OCTETS, {'a', 'b', 'c'}, SNMPVALUE_OCTETS, "abc", u"abc"},
      {"octets in code page 932", SNMP_SYNTAX_OCTETS, {0x83, 0x65, 0x83, 0x58, 0x83, 0x67}, SNMPVALUE_OCTETS,
       "\x83\x65\x83\x58\x83\x67", u"\u30C6\u30B9\u30C8"},
      {"empty octets", SNMP_SYNTAX_OCTETS, {}, SNMPVALUE_OCTETS, "", u""},
      {"bits", SNMP_SYNTAX_BITS, {0x40}, SNMPVALUE_BITS, "\x40", u"\x40"},
      {"opaque", SNMP_SYNTAX_OPAQUE, {0xB1, 0x04}, SNMPVALUE_OPAQUE, "\xB1\x04", u"\uFF71\x04"},
      {"ip address", SNMP_SYNTAX_IPADDR, {192, 168, 0, 10}, SNMPVALUE_IPADDR, std::string("\xC0\xA8\0\x0A", 4),
       std::u16string(u"\uFF80\uFF68\0\n", 4)},
      {"ip address of five bytes", SNMP_SYNTAX_IPADDR, {1, 2, 3, 4, 5}, SNMPVALUE_IPADDR, "", u""},
      {"nsap address", SNMP_SYNTAX_NSAPADDR, {0x47, 0x00, 0x05}, SNMPVALUE_NSAPADDR, "", u""},
  };
  for (const TextCase& c : kCases) {
    std::vector<smiBYTE> bytes = c.bytes;
    const smiVALUE value = Bytes(c.syntax, bytes);
    SCOPED_TRACE(c.name);
    SNMPVALUE ansi{};
    ASSERT_TRUE(HandOutValue(value, false, ansi));
    EXPECT_EQ(ansi.type, c.type);
    EXPECT_EQ(ansi.value.count, c.ansi.size());
    ASSERT_NE(ansi.data, nullptr) << "a text, even when empty";
    EXPECT_EQ(std::string(static_cast<const char*>(ansi.data), ansi.value.count), c.ansi);
    EXPECT_EQ(static_cast<const char*>(ansi.data)[ansi.value.count], '\0');
    ReleaseHandedOutValue(ansi);
    EXPECT_EQ(ansi.type, 0);
    EXPECT_EQ(ansi.data, nullptr);
    EXPECT_EQ(ansi.value.ullValue, 0u);

    SNMPVALUE wide{};
    ASSERT_TRUE(HandOutValue(value, true, wide));
    EXPECT_EQ(wide.type, c.type);
    EXPECT_EQ(wide.value.count, c.wide.size());
    ASSERT_NE(wide.data, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(wide.data), wide.value.count), c.wide);
    EXPECT_EQ(static_cast<const WCHAR*>(wide.data)[wide.value.count], u'\0');
    ReleaseHandedOutValue(wide);
  }
}

TEST(HandOutValue, GivesAnOidItsComponents) {
  smiUINT32 components[] = {1, 3, 6, 1, 4, 1, 8072, 3, 2, 10};
  smiVALUE value{};
  value.syntax = SNMP_SYNTAX_OID;
  value.value.oid = smiOID{10, components};
  SNMPVALUE out{};
  ASSERT_TRUE(HandOutValue(value, true, out));
  EXPECT_EQ(out.type, SNMPVALUE_OID);
  EXPECT_EQ(out.value.count, 10u);
  ASSERT_NE(out.data, nullptr);
  EXPECT_NE(out.data, components) << "a copy of the library's own";
  EXPECT_EQ(std::memcmp(out.data, components, sizeof(components)), 0);
  ReleaseHandedOutValue(out);
  EXPECT_EQ(out.data, nullptr);
}

TEST(HandOutValue, AnUnlistedSyntaxGivesTheNullTypeAndLeavesTheValueAlone) {
  smiVALUE value = Number(0x48, 99);
  SNMPVALUE out{};
  out.value.ulValue = 0x1234;
  ASSERT_TRUE(HandOutValue(value, false, out));
  EXPECT_EQ(out.type, SNMPVALUE_NULL);
  EXPECT_EQ(out.value.ulValue, 0x1234u);
  EXPECT_EQ(out.data, nullptr);
  EXPECT_EQ(SyntaxToValueType(0x48), SNMPVALUE_NULL);
}

}  // namespace
