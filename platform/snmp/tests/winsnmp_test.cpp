// WinSNMP's calls: start-up, entities, contexts, OIDs, lists and PDUs, and
// requests to the scripted agent on 127.0.0.1 with their answers, time-outs
// and the datagrams that must be dropped.
#include "platform/snmp/winsnmp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/unique_fd.h"
#include "platform/snmp/snmp_message.h"
#include "platform/user/message_queue.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "scripted_agent.h"
#include "temp_machine_root.h"

namespace {

using namespace platform::snmp;
using platform::snmp::testing::AnswerTo;
using platform::snmp::testing::Bytes;
using platform::snmp::testing::EachWith;
using platform::snmp::testing::kAgentWaitLimit;
using platform::snmp::testing::ScriptedAgent;

// The window message each session posts when something arrives for it. WaitForNotification watches
// for it, and NoNotificationWaiting peeks for it without taking it.
constexpr UINT kNotify = WM_USER + 1;
// Identifies the guard timer among the window's WM_TIMER messages, so WaitForNotification stops
// only on its own timer.
constexpr UINT_PTR kGuardTimer = 77;
// Compared against the bindings the scripted agent decoded from a request.
const Oid kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};

// ---- Start-up and the calls that need none ----

TEST(SnmpStartup, IsCountedAndTheLastCleanupEndsEverything) {
  // Before any start-up there is no count to lower, so clean-up fails, and the last error, asked
  // without a session, reports that nothing is initialized.
  EXPECT_EQ(SnmpCleanup(), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_NOT_INITIALIZED);
  EXPECT_EQ(SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V1), SNMPAPI_FAILURE) << "nothing before a start-up";

  // Minor and mode start at 9, so the checks below prove that start-up wrote them.
  smiUINT32 major = 0, minor = 9, level = 0, mode = 9, retransmit = 0;
  ASSERT_EQ(SnmpStartup(&major, &minor, &level, &mode, &retransmit), SNMPAPI_SUCCESS);
  EXPECT_EQ(major, 2u);
  EXPECT_EQ(minor, 0u);
  EXPECT_EQ(level, SNMPAPI_V2_SUPPORT);
  EXPECT_EQ(mode, SNMPAPI_TRANSLATED);
  EXPECT_EQ(retransmit, SNMPAPI_ON);
  // A second start-up with null outputs still succeeds and counts. Together with the ones above
  // and below, three start-ups are open before the clean-ups.
  ASSERT_EQ(SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr), SNMPAPI_SUCCESS);
  // 3 is no mode, so the call fails with SNMPAPI_MODE_INVALID and the mode set earlier stays.
  EXPECT_EQ(SnmpSetTranslateMode(3), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_MODE_INVALID);
  ASSERT_EQ(SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V2), SNMPAPI_SUCCESS);
  // A third start-up, used here only to read the current mode back; it also raises the count to
  // three.
  SnmpStartup(nullptr, nullptr, nullptr, &mode, nullptr);
  EXPECT_EQ(mode, SNMPAPI_UNTRANSLATED_V2);

  EXPECT_EQ(SnmpCleanup(), SNMPAPI_SUCCESS);
  EXPECT_EQ(SnmpCleanup(), SNMPAPI_SUCCESS);
  EXPECT_EQ(SnmpCleanup(), SNMPAPI_SUCCESS) << "three start-ups, three clean-ups";
  // The count is at zero after three clean-ups, so a fourth has nothing to end.
  EXPECT_EQ(SnmpCleanup(), SNMPAPI_FAILURE);
  // This start-up comes after the count reached zero, so it sees the default translated mode
  // again; the clean-up below balances it.
  SnmpStartup(nullptr, nullptr, nullptr, &mode, nullptr);
  EXPECT_EQ(mode, SNMPAPI_TRANSLATED) << "the last clean-up put the mode back";
  SnmpCleanup();
}

TEST(SnmpStrToOid, ReadsDottedNumbersThatBerCanCarry) {
  struct OidCase {
    const char* text;
    bool valid;
  };
  // The cases expect these rules: at least two components; the first no more than 2; after a first
  // of 0 or 1 the second below 40 ("1.40" fails, "2.999" passes); each component fits 32 bits
  // (4294967295 passes, 4294967296 fails); only digits and single dots; no empty component and no
  // sign.
  constexpr OidCase kCases[] = {
      {"1.3.6.1.2.1.1.1.0", true}, {"0.0", true},    {"2.999.4294967295", true}, {"1.3.6.1.4294967296", false},
      {"1", false},                {"3.1", false},   {"1.40", false},            {"1..3", false},
      {".1.3.6", false},           {"1.3.6.", false}, {"1.3.x", false},          {"", false},
      {"1.3.-6", false},           {"1.3.+6", false}, {"system", false},
  };
  for (const OidCase& c : kCases) {
    SCOPED_TRACE(c.text);
    // A length of 99 marks the output, so a failed parse can be shown to leave it untouched.
    smiOID oid{99, nullptr};
    const SNMPAPI_STATUS count = SnmpStrToOid(c.text, &oid);
    if (!c.valid) {
      EXPECT_EQ(count, SNMPAPI_FAILURE);
      EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_OID_INVALID);
      EXPECT_EQ(oid.len, 99u) << "untouched";
      continue;
    }
    ASSERT_NE(count, SNMPAPI_FAILURE);
    // On success the return value is the component count, the same as the length written.
    EXPECT_EQ(count, oid.len);
    // A valid text must survive the round trip through OidToText unchanged.
    EXPECT_EQ(OidToText(std::span(oid.ptr, oid.len)), c.text);
    // Freeing an OID descriptor both releases its components and resets the struct to null and
    // zero.
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&oid)), SNMPAPI_SUCCESS);
    EXPECT_EQ(oid.ptr, nullptr);
    EXPECT_EQ(oid.len, 0u);
  }
  // Starting from two components, the loop adds ".1" 127 times (i from 2 to 128), giving 129
  // components in all.
  std::string too_long = "1.3";
  for (int i = 2; i < 129; ++i) too_long += ".1";
  smiOID oid{};
  EXPECT_EQ(SnmpStrToOid(too_long.c_str(), &oid), SNMPAPI_FAILURE) << "129 components";
}

TEST(SnmpOidCompare, OrdersComponentByComponentOverTheGivenLength) {
  smiUINT32 root[] = {1, 3, 6, 1, 2, 1, 1};
  smiUINT32 descr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
  smiUINT32 interfaces[] = {1, 3, 6, 1, 2, 1, 2, 1, 0};
  const smiOID kRoot{7, root}, kDescr{9, descr}, kInterfaces{9, interfaces};
  struct CompareCase {
    const char* name;
    const smiOID* x;
    const smiOID* y;
    smiUINT32 maxlen;
    int order;
  };
  // A maxlen of 0 compares the whole of both OIDs, where a proper prefix orders first. A maxlen of
  // 7 compares only the first seven components: descr equals root there, while interfaces differs
  // at its seventh (2 against 1). A maxlen beyond both lengths acts like 0.
  const CompareCase kCases[] = {
      {"equal", &kDescr, &kDescr, 0, 0},
      {"prefix is less", &kRoot, &kDescr, 0, -1},
      {"longer is more", &kDescr, &kRoot, 0, 1},
      {"within the root's length", &kDescr, &kRoot, 7, 0},
      {"outside the subtree", &kInterfaces, &kRoot, 7, 1},
      {"by a component", &kDescr, &kInterfaces, 0, -1},
      {"maxlen past both", &kRoot, &kRoot, 20, 0},
  };
  for (const CompareCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Preset to 42 so the result is known to be written. Only its sign is checked below, never its
    // size.
    smiINT result = 42;
    ASSERT_EQ(SnmpOidCompare(c.x, c.y, c.maxlen, &result), SNMPAPI_SUCCESS);
    EXPECT_EQ(result < 0 ? -1 : result > 0 ? 1 : 0, c.order);
  }
  smiINT result = 0;
  // A maxlen above MAXOBJIDSIZE is refused with SNMPAPI_SIZE_INVALID, even though both OIDs are
  // short enough.
  EXPECT_EQ(SnmpOidCompare(&kRoot, &kDescr, MAXOBJIDSIZE + 1, &result), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_SIZE_INVALID);

  smiOID copy{};
  // The copy returns its component count and gets storage of its own, so it still compares equal
  // after the source array changes or goes.
  ASSERT_EQ(SnmpOidCopy(const_cast<smiLPOID>(&kDescr), &copy), 9u);
  EXPECT_NE(copy.ptr, descr);
  EXPECT_EQ(SnmpOidCompare(&copy, &kDescr, 0, &result), SNMPAPI_SUCCESS);
  EXPECT_EQ(result, 0);
  SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&copy));
  smiOID empty{0, nullptr};
  // An empty OID cannot be copied.
  EXPECT_EQ(SnmpOidCopy(&empty, &copy), SNMPAPI_FAILURE);
  // Only descriptor syntaxes can be freed; SNMP_SYNTAX_INT is refused with SNMPAPI_SYNTAX_INVALID.
  EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_INT, reinterpret_cast<smiLPOPAQUE>(&copy)), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_SYNTAX_INVALID);
}

// ---- Objects of a session ----

// A hidden window of a plain class for a session's notifications, and
// WinSNMP started in untranslated mode for version 1 or 2c.
class SessionTest : public ::testing::Test {
 protected:
  // Registering the class again in later tests may fail; only the window creation is checked, and
  // it needs the class to exist.
  void SetUp() override {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = u"WinSnmpTestWindow";
    RegisterClassW(&window_class);
    // A zero-sized overlapped window that is never shown. Its only use is to carry the session's
    // notification and the guard timer's messages.
    window_ = CreateWindowExW(0, u"WinSnmpTestWindow", u"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    // The mode is set after start-up and before the session opens. Each test runs on exactly one
    // start-up.
    ASSERT_EQ(SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr), SNMPAPI_SUCCESS);
    ASSERT_EQ(SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V1), SNMPAPI_SUCCESS);
    session_ = SnmpOpen(window_, kNotify);
    ASSERT_NE(session_, nullptr);
  }
  // The single start-up of SetUp is matched by one clean-up. As the first test shows, that is the
  // last one, so it ends the session and everything made in it.
  void TearDown() override {
    SnmpCleanup();
    DestroyWindow(window_);
  }

  // Waits for the session's notification; false when the guard timer came
  // first (the test then fails instead of hanging).
  bool WaitForNotification() {
    // The guard gives up after kAgentWaitLimit, turned into the whole milliseconds that SetTimer
    // takes.
    SetTimer(window_, kGuardTimer, static_cast<UINT>(std::chrono::milliseconds(kAgentWaitLimit).count()), nullptr);
    MSG message{};
    bool notified = false;
    // Only this window's messages are taken. Any message other than the notification or the
    // guard's tick is taken without dispatch. GetMessageW returning 0 or -1 also ends the loop,
    // and then the result is false.
    while (GetMessageW(&message, window_, 0, 0) > 0) {
      if (message.message == kNotify) {
        notified = true;
        break;
      }
      if (message.message == WM_TIMER && message.wParam == kGuardTimer) break;
    }
    // The timer is removed on both outcomes so it does not tick during a later wait.
    KillTimer(window_, kGuardTimer);
    return notified;
  }

  // No notification waits in the window's queue.
  bool NoNotificationWaiting() {
    MSG message{};
    // PM_NOREMOVE leaves any waiting notification in the queue. The range covers only kNotify.
    return !PeekMessageW(&message, window_, kNotify, kNotify, PM_NOREMOVE);
  }

  HWND window_ = nullptr;
  HSNMP_SESSION session_ = nullptr;
};

using SnmpEntity = SessionTest;

TEST_F(SnmpEntity, ComesFromAnAddressOrALocalNameAndWritesItBack) {
  struct EntityCase {
    const char* string;
    const char* address;
  };
  // A local name is resolved, and the entity writes back the address, never the name.
  constexpr EntityCase kCases[] = {{"127.0.0.1", "127.0.0.1"}, {"10.20.30.40", "10.20.30.40"}, {"localhost", "127.0.0.1"}};
  for (const EntityCase& c : kCases) {
    SCOPED_TRACE(c.string);
    HSNMP_ENTITY entity = SnmpStrToEntity(session_, c.string);
    ASSERT_NE(entity, nullptr);
    char text[32];
    // The buffer is filled with 'x' so the string check proves that a terminator was written.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(SnmpEntityToStr(entity, sizeof(text), text), std::strlen(c.address) + 1);
    EXPECT_STREQ(text, c.address);
    // Four bytes are too few for any address here. The call fails with SNMPAPI_OUTPUT_TRUNCATED,
    // yet it still writes the first three characters and a terminator.
    char short_text[4];
    EXPECT_EQ(SnmpEntityToStr(entity, sizeof(short_text), short_text), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_OUTPUT_TRUNCATED);
    EXPECT_STREQ(short_text, std::string(c.address, 3).c_str());
    EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_SUCCESS);
    // The handle is invalid once freed. The error is then reported without a session, as
    // SNMPAPI_ENTITY_INVALID.
    EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_FAILURE) << "a freed entity is gone";
    EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_ENTITY_INVALID);
  }
  // An empty string names no entity, so it is unknown rather than invalid. A null session is
  // rejected before any lookup.
  EXPECT_EQ(SnmpStrToEntity(session_, ""), nullptr);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_ENTITY_UNKNOWN);
  EXPECT_EQ(SnmpStrToEntity(nullptr, "127.0.0.1"), nullptr);
  EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_SESSION_INVALID);
}

TEST_F(SnmpEntity, TranslatedModeKnowsNoNames) {
  // In translated mode neither an address string nor a community is accepted; both calls fail as
  // unknown.
  ASSERT_EQ(SnmpSetTranslateMode(SNMPAPI_TRANSLATED), SNMPAPI_SUCCESS);
  EXPECT_EQ(SnmpStrToEntity(session_, "127.0.0.1"), nullptr);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_ENTITY_UNKNOWN);
  smiOCTETS community{6, reinterpret_cast<smiLPBYTE>(const_cast<char*>("tarnox"))};
  EXPECT_EQ(SnmpStrToContext(session_, &community), nullptr);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_CONTEXT_UNKNOWN);
}

TEST_F(SnmpEntity, HandlesOfOneKindAreNoneOfAnother) {
  HSNMP_ENTITY entity = SnmpStrToEntity(session_, "127.0.0.1");
  smiOCTETS community{6, reinterpret_cast<smiLPBYTE>(const_cast<char*>("tarnox"))};
  HSNMP_CONTEXT context = SnmpStrToContext(session_, &community);
  HSNMP_VBL vbl = SnmpCreateVbl(session_, nullptr, nullptr);
  ASSERT_TRUE(entity && context && vbl);
  // Each free checks the handle's kind. A handle cast to another kind is refused, and the object
  // stays alive until the session closes.
  EXPECT_EQ(SnmpFreeContext(reinterpret_cast<HSNMP_CONTEXT>(entity)), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpFreeEntity(reinterpret_cast<HSNMP_ENTITY>(context)), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpFreePdu(reinterpret_cast<HSNMP_PDU>(vbl)), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpClose(reinterpret_cast<HSNMP_SESSION>(vbl)), SNMPAPI_FAILURE);

  // Closing the session frees what was made in it.
  ASSERT_EQ(SnmpClose(session_), SNMPAPI_SUCCESS);
  EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpFreeContext(context), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpFreeVbl(vbl), SNMPAPI_FAILURE);
  // The error for a closed session handle is SNMPAPI_SESSION_INVALID.
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_SESSION_INVALID);
  // A session needs a window for its notifications, so a null window is refused with
  // SNMPAPI_HWND_INVALID.
  EXPECT_EQ(SnmpOpen(nullptr, kNotify), nullptr);
  EXPECT_EQ(SnmpGetLastError(nullptr), SNMPAPI_HWND_INVALID);
}

TEST_F(SnmpEntity, ContextsHoldCommunitiesOfUpTo255Bytes) {
  // Exactly 255 bytes are accepted and 256 are refused with SNMPAPI_CONTEXT_INVALID. A null
  // community is refused too.
  std::string longest(255, 'c');
  smiOCTETS community{255, reinterpret_cast<smiLPBYTE>(longest.data())};
  HSNMP_CONTEXT context = SnmpStrToContext(session_, &community);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(SnmpFreeContext(context), SNMPAPI_SUCCESS);
  community.len = 256;
  std::string too_long(256, 'c');
  community.ptr = reinterpret_cast<smiLPBYTE>(too_long.data());
  EXPECT_EQ(SnmpStrToContext(session_, &community), nullptr);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_CONTEXT_INVALID);
  EXPECT_EQ(SnmpStrToContext(session_, nullptr), nullptr);
}

using SnmpVbl = SessionTest;

TEST_F(SnmpVbl, KeepsItsBindingAndHandsOutCopies) {
  smiUINT32 name_components[] = {1, 3, 6, 1, 2, 1, 1, 5, 0};
  smiOID name{9, name_components};
  std::string text = "fax-7350";
  smiVALUE value{};
  value.syntax = SNMP_SYNTAX_OCTETS;
  value.value.string = smiOCTETS{static_cast<smiUINT32>(text.size()), reinterpret_cast<smiLPBYTE>(text.data())};
  HSNMP_VBL vbl = SnmpCreateVbl(session_, &name, &value);
  ASSERT_NE(vbl, nullptr);
  text = "changed!";  // the list holds its own copy
  EXPECT_EQ(SnmpCountVbl(vbl), 1u);

  smiOID got_name{};
  smiVALUE got_value{};
  // Bindings are numbered from 1. Name and value come back as copies that the caller must free, as
  // the next two lines do.
  ASSERT_EQ(SnmpGetVb(vbl, 1, &got_name, &got_value), SNMPAPI_SUCCESS);
  EXPECT_EQ(OidToText(std::span(got_name.ptr, got_name.len)), "1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(got_value.syntax, SNMP_SYNTAX_OCTETS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got_value.value.string.ptr), got_value.value.string.len), "fax-7350");
  SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&got_name));
  SnmpFreeDescriptor(got_value.syntax, &got_value.value.string);
  // With one binding, both index 0 and index 2 are out of range, and the error is
  // SNMPAPI_INDEX_INVALID.
  EXPECT_EQ(SnmpGetVb(vbl, 0, &got_name, &got_value), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetVb(vbl, 2, &got_name, &got_value), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_INDEX_INVALID);

  // A PDU takes a copy of the list; its data hands out a list of its own.
  HSNMP_PDU pdu = SnmpCreatePdu(session_, SNMP_PDU_GET, 7, 0, 0, vbl);
  ASSERT_NE(pdu, nullptr);
  // Freeing the list right after making the PDU leaves the PDU's own copy intact.
  ASSERT_EQ(SnmpFreeVbl(vbl), SNMPAPI_SUCCESS);
  smiINT type = 0, status = -1, index = -1;
  smiINT32 request_id = 0;
  HSNMP_VBL from_pdu = nullptr;
  // Request id 7 and the zero error status and index come back as they were given to
  // SnmpCreatePdu.
  ASSERT_EQ(SnmpGetPduData(pdu, &type, &request_id, &status, &index, &from_pdu), SNMPAPI_SUCCESS);
  EXPECT_EQ(type, SNMP_PDU_GET);
  EXPECT_EQ(request_id, 7);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(SnmpCountVbl(from_pdu), 1u);
  EXPECT_EQ(SnmpFreeVbl(from_pdu), SNMPAPI_SUCCESS);
  EXPECT_EQ(SnmpFreePdu(pdu), SNMPAPI_SUCCESS);
}

TEST_F(SnmpVbl, RefusesWhatCannotBeSent) {
  // An empty list is allowed. Counting it gives 0 and leaves SNMPAPI_NOOP as the last error.
  HSNMP_VBL empty = SnmpCreateVbl(session_, nullptr, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SnmpCountVbl(empty), 0u);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_NOOP);

  // A one-component name is refused as an invalid OID. The three-component name below passes that
  // check and fails only on its unknown syntax.
  smiUINT32 one[] = {1};
  smiOID short_name{1, one};
  EXPECT_EQ(SnmpCreateVbl(session_, &short_name, nullptr), nullptr);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_OID_INVALID);
  smiUINT32 components[] = {1, 3, 6};
  smiOID name{3, components};
  smiVALUE unknown{};
  unknown.syntax = 0x48;
  EXPECT_EQ(SnmpCreateVbl(session_, &name, &unknown), nullptr);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_SYNTAX_INVALID);
  EXPECT_EQ(SnmpCreatePdu(session_, 0xA3, 1, 0, 0, empty), nullptr) << "no SET";
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_PDU_INVALID);
}

// ---- Requests to the scripted agent ----

class SnmpRequest : public SessionTest {
 protected:
  // Entities of the agent on `port` and of the manager, the context of
  // the community, and a GET of sysDescr with request id `request_id`.
  void Prepare(std::uint16_t port, smiINT32 request_id = 1, smiINT type = SNMP_PDU_GET) {
    // Written before the entities are made, so the agent entity reaches the scripted agent's port.
    root_.WriteMachineIni("SnmpPort=" + std::to_string(port) + "\n");
    agent_ = SnmpStrToEntity(session_, "127.0.0.1");
    // Both entities have the same address but are separate handles. The tests tell source from
    // destination by handle.
    manager_ = SnmpStrToEntity(session_, "127.0.0.1");
    smiOCTETS community{6, reinterpret_cast<smiLPBYTE>(const_cast<char*>("tarnox"))};
    context_ = SnmpStrToContext(session_, &community);
    ASSERT_TRUE(agent_ && manager_ && context_);
    // Two retries mean three transmissions in all before a time-out, as the silent-agent test
    // counts.
    ASSERT_EQ(SnmpSetTimeout(agent_, 5), SNMPAPI_SUCCESS);
    ASSERT_EQ(SnmpSetRetry(agent_, 2), SNMPAPI_SUCCESS);
    pdu_ = MakePdu(request_id, type);
  }

  // The binding has a name and no value, which the agent decodes as an empty Value. The list can
  // be freed at once because the PDU keeps its own copy.
  HSNMP_PDU MakePdu(smiINT32 request_id, smiINT type = SNMP_PDU_GET) {
    smiUINT32 components[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
    smiOID name{9, components};
    HSNMP_VBL vbl = SnmpCreateVbl(session_, &name, nullptr);
    HSNMP_PDU pdu = SnmpCreatePdu(session_, type, request_id, 0, 0, vbl);
    SnmpFreeVbl(vbl);
    return pdu;
  }

  // The error field is the last error right after SnmpRecvMsg, which tells a time-out from an
  // empty queue. The texts field gives "syntax " and the number for any value that is not octets.
  struct Received {
    SNMPAPI_STATUS status;
    smiUINT32 error;
    HSNMP_ENTITY source, destination;
    HSNMP_CONTEXT context;
    smiINT type;
    smiINT32 request_id;
    smiINT error_status;
    std::vector<std::string> texts;  // the octets of each binding
  };

  // Receive frees everything it took. The handles it returns are therefore only compared by value;
  // after this they must not be used as the received holds.
  Received Receive() {
    Received received{};
    HSNMP_PDU pdu = nullptr;
    received.status = SnmpRecvMsg(session_, &received.source, &received.destination, &received.context, &pdu);
    received.error = SnmpGetLastError(session_);
    if (pdu) {
      HSNMP_VBL vbl = nullptr;
      SnmpGetPduData(pdu, &received.type, &received.request_id, &received.error_status, nullptr, &vbl);
      const smiUINT32 count = SnmpCountVbl(vbl);
      for (smiUINT32 i = 1; i <= count; ++i) {
        smiOID name{};
        smiVALUE value{};
        SnmpGetVb(vbl, i, &name, &value);
        received.texts.emplace_back(value.syntax == SNMP_SYNTAX_OCTETS
                                        ? std::string(reinterpret_cast<char*>(value.value.string.ptr),
                                                      value.value.string.len)
                                        : "syntax " + std::to_string(value.syntax));
        // Each name is a copied OID and is always freed. Values are freed only when they are
        // octets, the one descriptor syntax these tests receive.
        SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOPAQUE>(&name));
        if (value.syntax == SNMP_SYNTAX_OCTETS) SnmpFreeDescriptor(value.syntax, &value.value.string);
      }
      SnmpFreeVbl(vbl);
      SnmpFreePdu(pdu);
    }
    // These frees release the holds that came with the message. The session's own entities and
    // context stay valid, as the first request test checks.
    if (received.source) SnmpFreeEntity(received.source);
    if (received.destination) SnmpFreeEntity(received.destination);
    if (received.context) SnmpFreeContext(received.context);
    return received;
  }

  platform::testing::TempMachineRoot root_;
  HSNMP_ENTITY agent_ = nullptr;
  HSNMP_ENTITY manager_ = nullptr;
  HSNMP_CONTEXT context_ = nullptr;
  HSNMP_PDU pdu_ = nullptr;
};

TEST_F(SnmpRequest, AnAnswerComesAsTheWindowsMessageWithTheRequestsHandles) {
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    return std::vector<Bytes>{AnswerTo(*request, EachWith(*request, Value::Text("Norvane MF-7350 fax")))};
  });
  // Request id 41, so the answer can be shown to carry the request's own id.
  Prepare(agent.port(), 41);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, pdu_), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  const Received answer = Receive();
  EXPECT_EQ(answer.status, SNMPAPI_SUCCESS);
  EXPECT_EQ(answer.source, agent_) << "from the request's destination";
  EXPECT_EQ(answer.destination, manager_) << "to the request's source";
  EXPECT_EQ(answer.context, context_);
  EXPECT_EQ(answer.type, SNMP_PDU_RESPONSE);
  EXPECT_EQ(answer.request_id, 41);
  EXPECT_EQ(answer.texts, std::vector<std::string>{"Norvane MF-7350 fax"});

  // What went out: version 1, the community, the GET with its id.
  const auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].version, kVersion1);
  EXPECT_EQ(requests[0].community, "tarnox");
  EXPECT_EQ(requests[0].pdu.type, kPduGet);
  EXPECT_EQ(requests[0].pdu.request_id, 41);
  EXPECT_EQ(requests[0].pdu.bindings, (std::vector<VarBind>{{kSysDescr, Value{}}}));

  // The holds that came with the answer are released; the session's own
  // entities and context stay.
  char text[16];
  // agent_ still works after Receive freed the received source, and context_ can still be freed
  // exactly once.
  EXPECT_NE(SnmpEntityToStr(agent_, sizeof(text), text), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpFreeContext(context_), SNMPAPI_SUCCESS);
  EXPECT_EQ(Receive().error, SNMPAPI_NOOP) << "nothing more arrived";
}

TEST_F(SnmpRequest, ASilentAgentGetsEveryRetryThenTheRequestTimesOut) {
  // The agent never answers, so only the retries and the time-out remain.
  ScriptedAgent agent([](const std::optional<Message>&, std::span<const std::uint8_t>) { return std::vector<Bytes>{}; });
  Prepare(agent.port(), 9);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, pdu_), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  const Received timeout = Receive();
  // A time-out arrives like an answer but fails with SNMPAPI_TL_TIMEOUT. It hands back the
  // request's own PDU and handles.
  EXPECT_EQ(timeout.status, SNMPAPI_FAILURE);
  EXPECT_EQ(timeout.error, SNMPAPI_TL_TIMEOUT);
  EXPECT_EQ(timeout.source, agent_);
  EXPECT_EQ(timeout.context, context_);
  EXPECT_EQ(timeout.type, SNMP_PDU_GET) << "the request itself comes back";
  EXPECT_EQ(timeout.request_id, 9);

  // The first transmission and two retries, all of the same request.
  ASSERT_TRUE(agent.WaitForDatagrams(3));
  const auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const Message& request : requests) EXPECT_EQ(request.pdu.request_id, 9);
}

TEST_F(SnmpRequest, TakesOnlyTheAnswerOfItsOwnRequest) {
  // Before the right answer the agent sends everything that must be dropped.
  // They travel the same way ahead of it, so they are all taken in (and
  // dropped) before the right answer's notification.
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    const auto bindings = EachWith(*request, Value::Text("right"));
    Message other_id = *request, other_community = *request, other_version = *request, not_response = *request;
    other_id.pdu.request_id += 1;
    other_community.community = "public";
    other_version.version = kVersion2c;
    not_response.pdu.type = kPduGetNext;
    Bytes malformed = AnswerTo(*request, bindings);
    // Cutting the last byte leaves a datagram that cannot be decoded.
    malformed.pop_back();
    std::vector<Bytes> replies = {AnswerTo(other_id, EachWith(*request, Value::Text("other id"))),
                                  AnswerTo(other_community, EachWith(*request, Value::Text("other community"))),
                                  AnswerTo(other_version, EachWith(*request, Value::Text("other version"))),
                                  *EncodeMessage(not_response),
                                  malformed,
                                  AnswerTo(*request, bindings),
                                  AnswerTo(*request, EachWith(*request, Value::Text("a second answer")))};
    return replies;
  });
  Prepare(agent.port(), 5);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, pdu_), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  const Received answer = Receive();
  EXPECT_EQ(answer.status, SNMPAPI_SUCCESS);
  EXPECT_EQ(answer.texts, std::vector<std::string>{"right"});

  // A second request proves the rest was taken in: the second answer of
  // the first request ahead of its own was dropped, since that request
  // was no longer outstanding.
  HSNMP_PDU second = MakePdu(6);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, second), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  const Received next = Receive();
  EXPECT_EQ(next.request_id, 6);
  EXPECT_EQ(next.texts, std::vector<std::string>{"right"});
  // Exactly one answer was queued for each request, and no extra notification remains.
  EXPECT_EQ(Receive().error, SNMPAPI_NOOP);
  EXPECT_TRUE(NoNotificationWaiting());
}

TEST_F(SnmpRequest, AnAnswerFromAnotherPortIsDropped) {
  // The right answer, but from a socket of another port, ahead of the
  // agent's own: an answer counts only from where the request went.
  platform::UniqueFd stranger(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(stranger);
  ScriptedAgent* self = nullptr;
  ScriptedAgent agent([&](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    const Bytes answer = AnswerTo(*request, EachWith(*request, Value::Text("stranger")));
    // The manager's address as the agent last saw it. `self` is set before any request is sent, so
    // the callback never reads it while it is null.
    const sockaddr_in to = self->LastSender();
    (void)::sendto(stranger.get(), answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    return std::vector<Bytes>{AnswerTo(*request, EachWith(*request, Value::Text("agent")))};
  });
  self = &agent;
  Prepare(agent.port(), 3);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, pdu_), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  EXPECT_EQ(Receive().texts, std::vector<std::string>{"agent"});
}

TEST_F(SnmpRequest, ALateAnswerAfterTheTimeOutIsDropped) {
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    // Only request 11 goes unanswered; every other id is answered at once.
    if (request->pdu.request_id == 11) return std::vector<Bytes>{};  // silent at first
    return std::vector<Bytes>{AnswerTo(*request, EachWith(*request, Value::Text("in time")))};
  });
  Prepare(agent.port(), 11);
  // With no retries, a single transmission is followed by the time-out.
  ASSERT_EQ(SnmpSetRetry(agent_, 0), SNMPAPI_SUCCESS);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, pdu_), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  EXPECT_EQ(Receive().error, SNMPAPI_TL_TIMEOUT);

  // Now the agent answers the first request, late, and then a second one.
  const Message first = agent.Requests().at(0);
  // The late answer leaves before the second request. It is taken in and dropped, since request 11
  // is no longer outstanding, and only then does the second answer arrive.
  agent.SendToLastSender(AnswerTo(first, EachWith(first, Value::Text("late"))));
  HSNMP_PDU second = MakePdu(12);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, second), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  const Received answer = Receive();
  EXPECT_EQ(answer.request_id, 12);
  EXPECT_EQ(answer.texts, std::vector<std::string>{"in time"});
  EXPECT_EQ(Receive().error, SNMPAPI_NOOP) << "the late answer never arrived";
}

TEST_F(SnmpRequest, VersionTwoEntitiesSendVersionTwoC) {
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    return std::vector<Bytes>{AnswerTo(*request, EachWith(*request, Value::Empty(kSyntaxEndOfMibView)))};
  });
  // Set before Prepare, so the entities and context made there use version 2c.
  ASSERT_EQ(SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V2), SNMPAPI_SUCCESS);
  Prepare(agent.port(), 2, SNMP_PDU_GETNEXT);
  ASSERT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, pdu_), SNMPAPI_SUCCESS);
  ASSERT_TRUE(WaitForNotification());
  const Received answer = Receive();
  EXPECT_EQ(answer.status, SNMPAPI_SUCCESS);
  // The end-of-MIB-view value carries no octets, so Receive writes its syntax number.
  EXPECT_EQ(answer.texts, std::vector<std::string>{"syntax 130"});
  ASSERT_EQ(agent.Requests().size(), 1u);
  EXPECT_EQ(agent.Requests()[0].version, kVersion2c);
  EXPECT_EQ(agent.Requests()[0].pdu.type, kPduGetNext);
}

TEST_F(SnmpRequest, SendingChecksEveryHandle) {
  ScriptedAgent agent([](const std::optional<Message>&, std::span<const std::uint8_t>) { return std::vector<Bytes>{}; });
  Prepare(agent.port());
  // Each handle is checked before anything is sent. A missing context fails with
  // SNMPAPI_CONTEXT_INVALID and a missing destination with SNMPAPI_ENTITY_INVALID.
  EXPECT_EQ(SnmpSendMsg(session_, manager_, agent_, nullptr, pdu_), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_CONTEXT_INVALID) << "a context is required";
  EXPECT_EQ(SnmpSendMsg(session_, manager_, nullptr, context_, pdu_), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_ENTITY_INVALID);
  // A response PDU with no list can be made, but the send refuses it.
  HSNMP_PDU response = SnmpCreatePdu(session_, SNMP_PDU_RESPONSE, 1, 0, 0, nullptr);
  EXPECT_EQ(SnmpSendMsg(session_, manager_, agent_, context_, response), SNMPAPI_FAILURE);
  EXPECT_EQ(SnmpGetLastError(session_), SNMPAPI_PDU_INVALID) << "a manager sends requests only";
  // No refused send reached the agent or queued anything.
  EXPECT_EQ(Receive().error, SNMPAPI_NOOP);
}

}  // namespace
