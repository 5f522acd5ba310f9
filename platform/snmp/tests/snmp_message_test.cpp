// The codec against datagrams Net-SNMP's snmpget and snmpd exchanged (their
// dumps, checked by hand against X.690), and against malformed ones.
#include "platform/snmp/snmp_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace platform::snmp;

using Bytes = std::vector<std::uint8_t>;

// snmpget -v1 -c tarnox 1.3.6.1.2.1.1.1.0, request id 0x59FFD17D.
const Bytes kV1GetSysDescr = {0x30, 0x29, 0x02, 0x01, 0x00, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F, 0x78, 0xA0, 0x1C,
                              0x02, 0x04, 0x59, 0xFF, 0xD1, 0x7D, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30,
                              0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00};
// snmpd's answer: "Norvane MF-7350 fax".
const Bytes kV1SysDescrAnswer = {
    0x30, 0x3C, 0x02, 0x01, 0x00, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F, 0x78, 0xA2, 0x2F, 0x02,
    0x04, 0x59, 0xFF, 0xD1, 0x7D, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x21, 0x30, 0x1F, 0x06,
    0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x04, 0x13, 0x4E, 0x6F, 0x72, 0x76, 0x61,
    0x6E, 0x65, 0x20, 0x4D, 0x46, 0x2D, 0x37, 0x33, 0x35, 0x30, 0x20, 0x66, 0x61, 0x78};
// v2c: sysObjectID (an OID with the component 8072) and sysUpTime 744.
const Bytes kV2cObjectIdAndUpTime = {
    0x30, 0x43, 0x02, 0x01, 0x01, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F, 0x78, 0xA2, 0x36, 0x02, 0x04, 0x1E,
    0xBD, 0x32, 0x7E, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x28, 0x30, 0x16, 0x06, 0x08, 0x2B, 0x06, 0x01,
    0x02, 0x01, 0x01, 0x02, 0x00, 0x06, 0x0A, 0x2B, 0x06, 0x01, 0x04, 0x01, 0xBF, 0x08, 0x03, 0x02, 0x0A, 0x30,
    0x0E, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x03, 0x00, 0x43, 0x02, 0x02, 0xE8};
// v2c: noSuchObject for sysDescr's sibling 99, noSuchInstance for sysDescr.1.
const Bytes kV2cExceptions = {0x30, 0x37, 0x02, 0x01, 0x01, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F, 0x78, 0xA2, 0x2A,
                              0x02, 0x04, 0x65, 0x3C, 0xFC, 0x36, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x1C, 0x30,
                              0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x63, 0x00, 0x80, 0x00, 0x30, 0x0C,
                              0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x81, 0x00};
// v1: noSuchName (2) at index 1, the binding sent back as it was.
const Bytes kV1NoSuchName = {0x30, 0x29, 0x02, 0x01, 0x00, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F, 0x78, 0xA2, 0x1C,
                             0x02, 0x04, 0x39, 0x8C, 0x7C, 0x78, 0x02, 0x01, 0x02, 0x02, 0x01, 0x01, 0x30, 0x0E, 0x30,
                             0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x63, 0x00, 0x05, 0x00};
// v2c get-next of 2.0 (the first subidentifier 80), and endOfMibView.
const Bytes kV2cGetNextPastTheEnd = {0x30, 0x22, 0x02, 0x01, 0x01, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F,
                                     0x78, 0xA1, 0x15, 0x02, 0x04, 0x6A, 0x98, 0xA5, 0x2D, 0x02, 0x01, 0x00,
                                     0x02, 0x01, 0x00, 0x30, 0x07, 0x30, 0x05, 0x06, 0x01, 0x50, 0x05, 0x00};
// The answer to the get-next request above, with the same request id and name, and endOfMibView
// for the value.
const Bytes kV2cEndOfMibView = {0x30, 0x22, 0x02, 0x01, 0x01, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F,
                                0x78, 0xA2, 0x15, 0x02, 0x04, 0x6A, 0x98, 0xA5, 0x2D, 0x02, 0x01, 0x00,
                                0x02, 0x01, 0x00, 0x30, 0x07, 0x30, 0x05, 0x06, 0x01, 0x50, 0x82, 0x00};
// v2c: IpAddress 127.0.0.1, Counter32 6, Gauge32 10000000, Counter64 245944492.
const Bytes kV2cNumbers = {
    0x30, 0x6A, 0x02, 0x01, 0x01, 0x04, 0x06, 0x74, 0x61, 0x72, 0x6E, 0x6F, 0x78, 0xA2, 0x5D, 0x02, 0x04, 0x11,
    0xA7, 0xA8, 0x0D, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x4F, 0x30, 0x15, 0x06, 0x0D, 0x2B, 0x06, 0x01,
    0x02, 0x01, 0x04, 0x14, 0x01, 0x01, 0x7F, 0x00, 0x00, 0x01, 0x40, 0x04, 0x7F, 0x00, 0x00, 0x01, 0x30, 0x0D,
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x0B, 0x01, 0x00, 0x41, 0x01, 0x06, 0x30, 0x12, 0x06, 0x0A, 0x2B,
    0x06, 0x01, 0x02, 0x01, 0x02, 0x02, 0x01, 0x05, 0x01, 0x42, 0x04, 0x00, 0x98, 0x96, 0x80, 0x30, 0x13, 0x06,
    0x0B, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x1F, 0x01, 0x01, 0x01, 0x06, 0x01, 0x46, 0x04, 0x0E, 0xA8, 0xD0, 0xAC};

// The OID that most cases below use as a binding's name.
const Oid kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};

// Builds the RESPONSE that a recorded answer must decode to, with error status and index 0. Cases
// with a nonzero error status, such as kV1NoSuchName, are checked field by field instead.
Message Answer(std::int32_t version, std::int32_t request_id, std::vector<VarBind> bindings) {
  return Message{version, "tarnox", Pdu{kPduResponse, request_id, 0, 0, std::move(bindings)}};
}

// Each request must encode to the recorded bytes exactly and decode back to an equal Message, so
// both directions of the codec are held to the same datagram.
TEST(SnmpMessage, EncodesRequestsByteForByteAsSnmpgetDoes) {
  struct RequestCase {
    const char* name;
    Message message;
    const Bytes* expected;
  };
  // Value{} is the value each request binding carries. The get-next names 2.0, two components
  // packed into one subidentifier, since a single component is refused further down.
  const RequestCase kRequests[] = {
      {"v1 get", Message{kVersion1, "tarnox", Pdu{kPduGet, 0x59FFD17D, 0, 0, {{kSysDescr, Value{}}}}},
       &kV1GetSysDescr},
      {"v2c get-next", Message{kVersion2c, "tarnox", Pdu{kPduGetNext, 0x6A98A52D, 0, 0, {{{2, 0}, Value{}}}}},
       &kV2cGetNextPastTheEnd},
  };
  for (const RequestCase& c : kRequests) {
    SCOPED_TRACE(c.name);
    auto encoded = EncodeMessage(c.message);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, *c.expected);
    EXPECT_EQ(DecodeMessage(*encoded), c.message);
  }
}

// Every recorded answer must decode to the expected Message and encode back to its own bytes, so
// the encoder's choices of length and integer form match the agent's for each syntax listed.
TEST(SnmpMessage, DecodesTheAnswersOfSnmpdOfEverySyntax) {
  struct AnswerCase {
    const char* name;
    const Bytes* datagram;
    Message expected;
  };
  // Application syntaxes are built with Value::Unsigned or Value::Octets under their own syntax
  // constant, while the exceptions carry no content, hence Value::Empty.
  const AnswerCase kAnswers[] = {
      {"octets", &kV1SysDescrAnswer, Answer(kVersion1, 0x59FFD17D, {{kSysDescr, Value::Text("Norvane MF-7350 fax")}})},
      {"oid and timeticks", &kV2cObjectIdAndUpTime,
       Answer(kVersion2c, 0x1EBD327E,
              {{{1, 3, 6, 1, 2, 1, 1, 2, 0}, Value::ObjectId({1, 3, 6, 1, 4, 1, 8072, 3, 2, 10})},
               {{1, 3, 6, 1, 2, 1, 1, 3, 0}, Value::Unsigned(kSyntaxTimeTicks, 744)}})},
      {"exceptions", &kV2cExceptions,
       Answer(kVersion2c, 0x653CFC36,
              {{{1, 3, 6, 1, 2, 1, 1, 99, 0}, Value::Empty(kSyntaxNoSuchObject)},
               {{1, 3, 6, 1, 2, 1, 1, 1, 1}, Value::Empty(kSyntaxNoSuchInstance)}})},
      {"end of the view", &kV2cEndOfMibView, Answer(kVersion2c, 0x6A98A52D, {{{2, 0}, Value::Empty(kSyntaxEndOfMibView)}})},
      {"numbers", &kV2cNumbers,
       Answer(kVersion2c, 0x11A7A80D,
              {{{1, 3, 6, 1, 2, 1, 4, 20, 1, 1, 127, 0, 0, 1}, Value::Octets(kSyntaxIpAddress, Bytes{127, 0, 0, 1})},
               {{1, 3, 6, 1, 2, 1, 11, 1, 0}, Value::Unsigned(kSyntaxCounter32, 6)},
               {{1, 3, 6, 1, 2, 1, 2, 2, 1, 5, 1}, Value::Unsigned(kSyntaxGauge32, 10000000)},
               {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 6, 1}, Value::Unsigned(kSyntaxCounter64, 245944492)}})},
  };
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    auto decoded = DecodeMessage(*c.datagram);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, c.expected);
    // Our encoder writes the same bytes back.
    EXPECT_EQ(EncodeMessage(*decoded), *c.datagram);
  }
  // kV1NoSuchName has a nonzero error status, which Answer cannot build, so its fields are checked
  // one by one.
  auto no_such_name = DecodeMessage(kV1NoSuchName);
  ASSERT_TRUE(no_such_name);
  EXPECT_EQ(no_such_name->pdu.error_status, kErrorNoSuchName);
  EXPECT_EQ(no_such_name->pdu.error_index, 1);
  // The value decodes as kSyntaxNull. In v1 the failure lives only in error_status and
  // error_index, since exception syntaxes are refused there.
  EXPECT_EQ(no_such_name->pdu.bindings.at(0).value.syntax, kSyntaxNull);
}

TEST(SnmpMessage, WritesNumbersAndLengthsInTheirShortestForms) {
  // Hand-checked against X.690 8.1.3 (lengths) and 8.3 (integers): -1 is FF,
  // 128 needs a leading zero, -129 is FF 7F; 4294967295 as a Counter32 is
  // 00 FF FF FF FF; a text of 150 bytes has the length 81 96.
  const std::string long_text(150, 'x');
  // The PDU fields carry the integers to check: request id -1, error status 128, error index -129.
  // The two bindings add the largest Counter32 and a text long enough to need a two-byte length.
  Message message{kVersion2c, "c", Pdu{kPduResponse, -1, 128, -129,
                                        {{kSysDescr, Value::Unsigned(kSyntaxCounter32, 0xFFFFFFFFu)},
                                         {kSysDescr, Value::Text(long_text)}}}};
  auto encoded = EncodeMessage(message);
  ASSERT_TRUE(encoded);
  // This is what follows the message's three-byte header: the version (kVersion2c is written as
  // 1), the one-byte community and the RESPONSE tag.
  const Bytes header = {0x02, 0x01, 0x01, 0x04, 0x01, 'c', 0xA2};
  // The outer length takes two bytes (81 and one length byte), so the version starts at offset 3.
  ASSERT_GT(encoded->size(), 3 + header.size());
  EXPECT_EQ((*encoded)[0], 0x30);
  EXPECT_EQ((*encoded)[1], 0x81) << "the message is longer than 127 bytes";
  EXPECT_EQ(Bytes(encoded->begin() + 3, encoded->begin() + 3 + static_cast<long>(header.size())), header);
  // Searched for as one run, which also checks that the three integers sit next to each other in
  // the PDU.
  const Bytes pdu_numbers = {0x02, 0x01, 0xFF, 0x02, 0x02, 0x00, 0x80, 0x02, 0x02, 0xFF, 0x7F};
  EXPECT_NE(std::search(encoded->begin(), encoded->end(), pdu_numbers.begin(), pdu_numbers.end()), encoded->end());
  // Length 5, because the leading 00 keeps the top bit of the first FF clear, so the value is not
  // read as negative.
  const Bytes counter = {0x41, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_NE(std::search(encoded->begin(), encoded->end(), counter.begin(), counter.end()), encoded->end());
  // 0x96 is 150, and 81 says that one length byte follows, since 150 is above 127.
  const Bytes text_header = {0x04, 0x81, 0x96, 'x'};
  EXPECT_NE(std::search(encoded->begin(), encoded->end(), text_header.begin(), text_header.end()), encoded->end());
  // The long forms must decode back to the same numbers and text.
  EXPECT_EQ(DecodeMessage(*encoded), message);
}

// Each message breaks one rule the encoder checks, and EncodeMessage must return an empty result
// rather than bytes.
TEST(SnmpMessage, RefusesWhatCannotBeEncoded) {
  struct RefusedCase {
    const char* name;
    Message message;
  };
  // The OID cases follow the rule that the first two components pack as 40 × first + second. A
  // first component of 3 is refused; a second of 40 or more under 1 would read back as a first
  // component of 2; a single component cannot be packed at all. Counter64 and exceptions are
  // refused in v1. A text of kMaxDatagramBytes cannot fit once the headers are added.
  const RefusedCase kRefused[] = {
      {"version 3", Message{3, "c", Pdu{kPduGet, 1, 0, 0, {{kSysDescr, Value{}}}}}},
      {"set", Message{kVersion1, "c", Pdu{0xA3, 1, 0, 0, {{kSysDescr, Value{}}}}}},
      {"one component", Message{kVersion1, "c", Pdu{kPduGet, 1, 0, 0, {{{1}, Value{}}}}}},
      {"first component 3", Message{kVersion1, "c", Pdu{kPduGet, 1, 0, 0, {{{3, 1}, Value{}}}}}},
      {"second 40 under 1", Message{kVersion1, "c", Pdu{kPduGet, 1, 0, 0, {{{1, 40}, Value{}}}}}},
      {"129 components", Message{kVersion1, "c", Pdu{kPduGet, 1, 0, 0, {{Oid(129, 1), Value{}}}}}},
      {"counter beyond 32 bits",
       Message{kVersion2c, "c", Pdu{kPduResponse, 1, 0, 0, {{kSysDescr, Value::Unsigned(kSyntaxGauge32, 1ull << 32)}}}}},
      {"exception in v1",
       Message{kVersion1, "c", Pdu{kPduResponse, 1, 0, 0, {{kSysDescr, Value::Empty(kSyntaxEndOfMibView)}}}}},
      {"counter64 in v1",
       Message{kVersion1, "c", Pdu{kPduResponse, 1, 0, 0, {{kSysDescr, Value::Unsigned(kSyntaxCounter64, 1)}}}}},
      {"unknown syntax", Message{kVersion2c, "c", Pdu{kPduResponse, 1, 0, 0, {{kSysDescr, Value::Empty(0x48)}}}}},
      {"beyond a datagram",
       Message{kVersion2c, "c", Pdu{kPduResponse, 1, 0, 0, {{kSysDescr, Value::Text(std::string(kMaxDatagramBytes, 'x'))}}}}},
  };
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(EncodeMessage(c.message));
  }
}

// Replaces `count` bytes at `at` of a datagram.
Bytes Patched(Bytes datagram, std::size_t at, std::initializer_list<std::uint8_t> bytes, std::size_t count) {
  // Erases before inserting, so `at + count` still points into the original bytes. For example,
  // Patched(good, 1, {0x81, 0x3C}, 1) swaps one length byte for two and the datagram grows by one.
  datagram.erase(datagram.begin() + static_cast<long>(at), datagram.begin() + static_cast<long>(at + count));
  datagram.insert(datagram.begin() + static_cast<long>(at), bytes);
  return datagram;
}

// Adds `by` to the one-byte lengths at `lengths`: the elements that hold a
// part that a patch made longer.
Bytes Grown(Bytes datagram, std::initializer_list<std::size_t> lengths, std::uint8_t by = 1) {
  // Each entry is the offset of a one-byte length, and at() throws on an offset past the end, so a
  // wrong offset fails the test instead of touching other memory.
  for (std::size_t at : lengths) datagram.at(at) = static_cast<std::uint8_t>(datagram.at(at) + by);
  return datagram;
}

TEST(SnmpMessage, DropsMalformedDatagramsWhole) {
  // Offsets into kV1SysDescrAnswer: 0 message, 2 version, 5 community, 13
  // PDU, 15 request id, 27 list, 29 binding, 31 name, 41 value (04 13 ...).
  const Bytes& good = kV1SysDescrAnswer;
  // The untouched datagram decodes, so each refusal below comes from its one change.
  ASSERT_TRUE(DecodeMessage(good));
  struct MalformedCase {
    const char* name;
    Bytes datagram;
  };
  // Where a patch changes a part's size, Grown adds the difference to the lengths of the elements
  // around it. For example, the nine-byte request id removes 6 bytes and inserts 11, so 5 goes
  // onto the message length at 1 and the PDU length at 14, and only the request id is wrong. The
  // NULL case patches kV1GetSysDescr, whose offsets match good's up to the value.
  const MalformedCase kMalformed[] = {
      {"empty", {}},
      {"cut anywhere", Bytes(good.begin(), good.end() - 1)},
      {"cut in the header", Bytes(good.begin(), good.begin() + 1)},
      {"a byte after the message", [&] { Bytes b = good; b.push_back(0); return b; }()},
      {"message length beyond the datagram", Patched(good, 1, {0x3D}, 1)},
      {"value length beyond its binding", Patched(good, 42, {0x14}, 1)},
      {"binding length beyond its list", Patched(good, 30, {0x20}, 1)},
      {"indefinite length", Patched(good, 1, {0x80}, 1)},
      {"five length bytes", Patched(good, 1, {0x85, 0, 0, 0, 0, 0x3C}, 1)},
      {"long length beyond the datagram", Patched(good, 1, {0x84, 0xFF, 0xFF, 0xFF, 0xFF}, 1)},
      {"multi-byte tag", Patched(good, 41, {0x1F}, 1)},
      {"not a sequence", Patched(good, 0, {0x31}, 1)},
      {"version 3", Patched(good, 4, {0x03}, 1)},
      {"community not octets", Patched(good, 5, {0x02}, 1)},
      {"set PDU", Patched(good, 13, {0xA3}, 1)},
      {"v1 trap PDU", Patched(good, 13, {0xA4}, 1)},
      {"request id of nine bytes",
       Grown(Patched(good, 15, {0x02, 0x09, 0, 0, 0, 0, 0, 0x59, 0xFF, 0xD1, 0x7D}, 6), {1, 14}, 5)},
      {"request id beyond 32 bits", Grown(Patched(good, 15, {0x02, 0x05, 0x01, 0x59, 0xFF, 0xD1, 0x7D}, 6), {1, 14})},
      {"name not an OID", Patched(good, 31, {0x04}, 1)},
      {"OID padded with 0x80",
       Grown(Patched(good, 33, {0x80, 0x2B}, 1), {1, 14, 28, 30, 32})},
      {"OID cut in a component", Patched(good, 40, {0x81}, 1)},
      {"NULL with content", Grown(Patched(kV1GetSysDescr, 41, {0x05, 0x01, 0x00}, 2), {1, 14, 28, 30})},
      {"exception in v1", Patched(kV2cEndOfMibView, 4, {0x00}, 1)},
      {"unknown value tag", Patched(good, 41, {0x48}, 1)},
  };
  // A malformed datagram yields no Message at all, not one with some fields missing.
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeMessage(c.datagram));
  }
}

// The decoder takes lengths and unsigned contents that are longer than needed as long as their
// values fit, while the encoder keeps to the shortest forms.
TEST(SnmpMessage, ReadsLongLengthsAndPaddedNumbersThatStillFit) {
  // The message length in the long form (81 3C) is BER, though not the
  // shortest.
  auto decoded = DecodeMessage(Patched(kV1SysDescrAnswer, 1, {0x81, 0x3C}, 1));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pdu.bindings.at(0).value, Value::Text("Norvane MF-7350 fax"));

  // Counter32 6 in three bytes (41 03 00 00 06), request id 7, community "c".
  const Bytes padded = {0x30, 0x24, 0x02, 0x01, 0x01, 0x04, 0x01, 0x63, 0xA2, 0x1C, 0x02, 0x01, 0x07,
                        0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x11, 0x30, 0x0F, 0x06, 0x08, 0x2B,
                        0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x41, 0x03, 0x00, 0x00, 0x06};
  // The three-byte Counter32 must read as 6, the same Message that a one-byte form would give.
  Message expected{kVersion2c, "c", Pdu{kPduResponse, 7, 0, 0, {{kSysDescr, Value::Unsigned(kSyntaxCounter32, 6)}}}};
  EXPECT_EQ(DecodeMessage(padded), expected);
  // Negative and oversized unsigned numbers are no Counter32.
  Bytes negative = padded;
  // Offset 35 is the first content byte of that Counter32. 0x80 there sets the sign bit, so the
  // content reads as a negative integer.
  negative[35] = 0x80;
  EXPECT_FALSE(DecodeMessage(negative));
}

TEST(SnmpMessage, WritesOidsInDottedForm) {
  EXPECT_EQ(OidToText(kSysDescr), "1.3.6.1.2.1.1.1.0");
  // An empty Oid writes as the empty string, with no dot.
  EXPECT_EQ(OidToText(Oid{}), "");
}

}  // namespace
