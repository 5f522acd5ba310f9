// The library as its caller loads it, against the scripted agent on
// 127.0.0.1: gets, get-nexts and walks, and the agents that misbehave.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <atomic>
#include <thread>

#include "platform/kernel/thread.h"
#include "platform/snmp/snmp_message.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "scripted_agent.h"
#include "sorvald_library.h"
#include "temp_machine_root.h"

namespace {

using namespace platform::snmp;
using platform::snmp::testing::AnswerTo;
using platform::snmp::testing::Bytes;
using platform::snmp::testing::EachWith;
using platform::snmp::testing::ScriptedAgent;
using sorvald_test::SorvaldLibrary;

using Mib = std::map<Oid, Value>;

// This is the name the exception test answers with first, ahead of the exception inside the group.
const Oid kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};

// The system group of a device and the first object after it.
Mib DeviceMib() {
  // std::map keeps these names ordered. The five names under 1.3.6.1.2.1.1 come first, and
  // 1.3.6.1.2.1.2.1.0 is the first name outside that group, which ends a walk of it.
  return Mib{{{1, 3, 6, 1, 2, 1, 1, 1, 0}, Value::Text("Norvane MF-7350 fax")},
             {{1, 3, 6, 1, 2, 1, 1, 2, 0}, Value::ObjectId({1, 3, 6, 1, 4, 1, 8072, 3, 2, 10})},
             {{1, 3, 6, 1, 2, 1, 1, 3, 0}, Value::Unsigned(kSyntaxTimeTicks, 744)},
             {{1, 3, 6, 1, 2, 1, 1, 5, 0}, Value::Text("fax-7350")},
             {{1, 3, 6, 1, 2, 1, 1, 7, 0}, Value::Integer(72)},
             {{1, 3, 6, 1, 2, 1, 2, 1, 0}, Value::Integer(2)}};
}

// An agent of `mib`: GET and GETNEXT as a real agent answers them in the
// request's version (v1: noSuchName; v2c: the exception values).
ScriptedAgent::Script MibScript(Mib mib) {
  // GET looks for the exact name. GETNEXT uses upper_bound, which returns the first name after the
  // one asked for; for example, asking after 1.3.6.1.2.1.1 gives 1.3.6.1.2.1.1.1.0.
  return [mib = std::move(mib)](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    // A datagram that does not decode as a message gets no answer.
    if (!request) return std::vector<Bytes>{};
    std::vector<VarBind> bindings;
    for (const VarBind& asked : request->pdu.bindings) {
      auto found = request->pdu.type == kPduGet ? mib.find(asked.name) : mib.upper_bound(asked.name);
      if (found == mib.end()) {
        // In version 1, the first missing name answers the whole request with noSuchName at index
        // 1, echoing the request's own bindings.
        if (request->version == kVersion1) return std::vector<Bytes>{AnswerTo(*request, request->pdu.bindings, kErrorNoSuchName, 1)};
        bindings.push_back(VarBind{asked.name, Value::Empty(request->pdu.type == kPduGet ? kSyntaxNoSuchObject
                                                                                            : kSyntaxEndOfMibView)});
      } else {
        bindings.push_back(VarBind{found->first, found->second});
      }
    }
    return std::vector<Bytes>{AnswerTo(*request, bindings)};
  };
}

// This agent never answers, so only the response-wait timer or WinSNMP's retries can end the
// session's wait.
ScriptedAgent::Script Silent() {
  return [](const std::optional<Message>&, std::span<const std::uint8_t>) { return std::vector<Bytes>{}; };
}

std::string TextOf(const SNMPVALUE& value) {
  // The A form is read by its count, not up to a terminator.
  return std::string(static_cast<const char*>(value.data), value.value.count);
}

class SorvaldSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library_.complete()); }
  void TearDown() override {
    // Tests that close their own session set session_ to null, so it is not closed twice.
    if (session_) library_.Close(session_);
  }

  // Opens a session to `agent` (its port into machine.ini first).
  void Open(const ScriptedAgent& agent, WORD version = SNMP_VERSION_1, const char* community = "tarnox") {
    // The session is expected to take the agent's port from machine.ini, so the port is written
    // before each open.
    root_.WriteMachineIni("SnmpPort=" + std::to_string(agent.port()) + "\n");
    session_ = library_.OpenA(version, "127.0.0.1", community);
    ASSERT_NE(session_, nullptr);
  }

  platform::testing::TempMachineRoot root_;
  SorvaldLibrary library_;
  HANDLE session_ = nullptr;
};

TEST_F(SorvaldSession, OpenRefusesWhatThePartRefuses) {
  ScriptedAgent agent(Silent());
  root_.WriteMachineIni("SnmpPort=" + std::to_string(agent.port()) + "\n");
  // Only versions 1 and 2c open a session.
  EXPECT_EQ(library_.OpenA(3, "127.0.0.1", "tarnox"), nullptr) << "version 3";
  EXPECT_EQ(library_.OpenA(0, "127.0.0.1", "tarnox"), nullptr) << "version 0";
  EXPECT_EQ(library_.OpenA(SNMP_VERSION_1, "", "tarnox"), nullptr) << "an empty agent";
  EXPECT_EQ(library_.OpenA(SNMP_VERSION_1, nullptr, "tarnox"), nullptr);
  EXPECT_EQ(library_.OpenW(SNMP_VERSION_2C, u"", u"tarnox"), nullptr);

  HANDLE first = library_.OpenW(SNMP_VERSION_2C, u"127.0.0.1", u"tarnox");
  ASSERT_NE(first, nullptr);
  // A second open fails while the first session is still open.
  EXPECT_EQ(library_.OpenA(SNMP_VERSION_1, "127.0.0.1", "tarnox"), nullptr) << "one session a process";
  library_.Close(first);
  HANDLE again = library_.OpenA(SNMP_VERSION_1, "127.0.0.1", "tarnox");
  EXPECT_NE(again, nullptr) << "once the first is closed, the next may open";
  library_.Close(again);
  // Closing a null handle is expected to do nothing.
  library_.Close(nullptr);
}

TEST_F(SorvaldSession, WithoutACommunityItOpensButEveryRequestFails) {
  ScriptedAgent agent(MibScript(DeviceMib()));
  Open(agent, SNMP_VERSION_1, nullptr);
  SNMPVALUE value{};
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  // The request fails before anything is sent, so the agent records no datagram at all.
  EXPECT_TRUE(agent.Requests().empty());
}

TEST_F(SorvaldSession, GetsSysDescrInBothForms) {
  ScriptedAgent agent(MibScript(DeviceMib()));
  Open(agent);
  SNMPVALUE ansi{};
  ASSERT_TRUE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &ansi));
  EXPECT_EQ(ansi.type, SNMPVALUE_OCTETS);
  EXPECT_EQ(TextOf(ansi), "Norvane MF-7350 fax");
  library_.ReleaseValueA(&ansi);

  SNMPVALUE wide{};
  ASSERT_TRUE(library_.GetW(session_, u"1.3.6.1.2.1.1.1.0", &wide));
  EXPECT_EQ(wide.type, SNMPVALUE_OCTETS);
  // The W count is in UTF-16 units: 19 for this 19-character text. The check on the next line
  // reads the text up to its terminator.
  EXPECT_EQ(wide.value.count, 19u);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(wide.data)), u"Norvane MF-7350 fax");
  library_.ReleaseValueW(&wide);
  EXPECT_EQ(wide.type, 0);
  EXPECT_EQ(wide.data, nullptr);

  SNMPVALUE named{};
  ASSERT_TRUE(library_.GetA(session_, "system.sysName.0", &named)) << "a MIB name";
  EXPECT_EQ(TextOf(named), "fax-7350");
  library_.ReleaseValueA(&named);

  // Each request went out as a version 1 GET with the community, and the
  // session numbered them from 1.
  const auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].version, kVersion1);
    EXPECT_EQ(requests[i].community, "tarnox");
    EXPECT_EQ(requests[i].pdu.type, kPduGet);
    EXPECT_EQ(requests[i].pdu.request_id, static_cast<std::int32_t>(i + 1));
    ASSERT_EQ(requests[i].pdu.bindings.size(), 1u);
    // Each request's binding carries a NULL value, as GET and GETNEXT requests do.
    EXPECT_EQ(requests[i].pdu.bindings[0].value.syntax, kSyntaxNull);
  }
  EXPECT_EQ(requests[2].pdu.bindings[0].name, (Oid{1, 3, 6, 1, 2, 1, 1, 5, 0}));
}

TEST_F(SorvaldSession, GetNextHandsOutTheNextValue) {
  ScriptedAgent agent(MibScript(DeviceMib()));
  Open(agent, SNMP_VERSION_2C);
  SNMPVALUE value{};
  // The name after sysDescr.0 is 1.3.6.1.2.1.1.2.0. Its value is a 10-component OID whose seventh
  // component is 8072.
  ASSERT_TRUE(library_.GetNextA(session_, "1.3.6.1.2.1.1.1.0", &value));
  EXPECT_EQ(value.type, SNMPVALUE_OID);
  ASSERT_EQ(value.value.count, 10u);
  EXPECT_EQ(static_cast<const std::uint32_t*>(value.data)[6], 8072u);
  library_.ReleaseValueA(&value);
  ASSERT_EQ(agent.Requests().size(), 1u);
  EXPECT_EQ(agent.Requests()[0].pdu.type, kPduGetNext);
  EXPECT_EQ(agent.Requests()[0].version, kVersion2c);

  SNMPVALUE missing{};
  // In v2c a missing name comes back as a noSuchObject value. That is handed out as a success with
  // its type.
  ASSERT_TRUE(library_.GetA(session_, "1.3.6.1.2.1.1.99.0", &missing));
  EXPECT_EQ(missing.type, SNMPVALUE_NOSUCHOBJECT);
  // An unreadable name, a null OID, a null output pointer and a null session each fail.
  EXPECT_FALSE(library_.GetA(session_, "no.such.name", &missing));
  EXPECT_FALSE(library_.GetA(session_, nullptr, &missing));
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", nullptr));
  EXPECT_FALSE(library_.GetA(nullptr, "1.3.6.1.2.1.1.1.0", &missing));
}

TEST_F(SorvaldSession, WalksTheSystemGroupAndStopsAtTheFirstOidOutsideIt) {
  for (WORD version : {SNMP_VERSION_1, SNMP_VERSION_2C}) {
    SCOPED_TRACE(version);
    ScriptedAgent agent(MibScript(DeviceMib()));
    Open(agent, version);
    SNMPVALUES values{};
    ASSERT_TRUE(library_.SubTreeW(session_, u"1.3.6.1.2.1.1", &values));
    ASSERT_EQ(values.count, 5u) << "every binding of the group, not the one after it";
    EXPECT_EQ(values.items[0].type, SNMPVALUE_OCTETS);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(values.items[0].data)), u"Norvane MF-7350 fax");
    EXPECT_EQ(values.items[1].type, SNMPVALUE_OID);
    EXPECT_EQ(values.items[2].type, SNMPVALUE_TIMETICKS);
    EXPECT_EQ(values.items[2].value.ulValue, 744u);
    EXPECT_EQ(values.items[3].type, SNMPVALUE_OCTETS);
    EXPECT_EQ(values.items[4].type, SNMPVALUE_INTEGER);
    EXPECT_EQ(values.items[4].value.lValue, 72);
    library_.ReleaseValuesW(&values);
    EXPECT_EQ(values.items, nullptr);
    EXPECT_EQ(values.count, 0u);

    // One GETNEXT a step, each after the last value kept, ids 1 up.
    const auto requests = agent.Requests();
    // There are six requests for five values. Request 1 asks after the root, and each later
    // request asks after the previous answer. Request 6 asks after 1.3.6.1.2.1.1.7.0, and its
    // answer 1.3.6.1.2.1.2.1.0 lies outside the group, so it is not kept.
    ASSERT_EQ(requests.size(), 6u);
    Oid asked = {1, 3, 6, 1, 2, 1, 1};
    const Mib mib = DeviceMib();
    auto next = mib.begin();
    for (std::size_t i = 0; i < requests.size(); ++i, ++next) {
      EXPECT_EQ(requests[i].pdu.type, kPduGetNext);
      EXPECT_EQ(requests[i].pdu.request_id, static_cast<std::int32_t>(i + 1));
      EXPECT_EQ(requests[i].pdu.bindings.at(0).name, asked);
      asked = next->first;
    }
    // The session is closed inside the loop because only one session may be open at a time, so the
    // next version's open would otherwise fail.
    library_.Close(session_);
    session_ = nullptr;
  }
}

TEST_F(SorvaldSession, AWalkEndsAtTheEndOfTheAgentsView) {
  // The subtree is the last thing the agent has: v2c ends on endOfMibView,
  // v1 on noSuchName; neither ending value is kept.
  Mib mib = {{{1, 3, 6, 1, 2, 1, 1, 1, 0}, Value::Text("only")}};
  for (WORD version : {SNMP_VERSION_1, SNMP_VERSION_2C}) {
    SCOPED_TRACE(version);
    ScriptedAgent agent(MibScript(mib));
    Open(agent, version);
    SNMPVALUES values{};
    ASSERT_TRUE(library_.SubTreeA(session_, "1.3.6.1.2.1.1", &values));
    ASSERT_EQ(values.count, 1u);
    EXPECT_EQ(TextOf(values.items[0]), "only");
    library_.ReleaseValuesA(&values);
    // Request 1 returns "only". Request 2, asking after it, gets noSuchName in v1 or endOfMibView
    // in v2c, and that ends the walk.
    EXPECT_EQ(agent.Requests().size(), 2u);

    SNMPVALUES none{};
    // The first answer already ends this walk. An empty result is a failure, and no array is
    // handed out.
    EXPECT_FALSE(library_.SubTreeA(session_, "1.3.6.1.2.1.2", &none)) << "nothing under it";
    EXPECT_EQ(none.items, nullptr);
    library_.Close(session_);
    session_ = nullptr;
  }
}

TEST_F(SorvaldSession, AWalkOfAnAgentWhoseOidsDoNotIncreaseEnds) {
  // Answers every GETNEXT inside the subtree, but with an OID that does not
  // follow the one asked after: the same one again, or one before it.
  struct EndlessCase {
    const char* name;
    Oid answered;
  };
  const EndlessCase kCases[] = {
      {"the same OID again", {1, 3, 6, 1, 2, 1, 1, 1, 0}},
      {"an OID before it", {1, 3, 6, 1, 2, 1, 1, 0, 5}},
  };
  for (const EndlessCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedAgent agent([&](const std::optional<Message>& request, std::span<const std::uint8_t>) {
      // The first request is recognised by asking after the root itself. Every later request gets
      // the case's non-increasing name.
      const bool first = request->pdu.bindings.at(0).name == Oid{1, 3, 6, 1, 2, 1, 1};
      const Oid name = first ? Oid{1, 3, 6, 1, 2, 1, 1, 1, 0} : c.answered;
      return std::vector<Bytes>{AnswerTo(*request, {{name, Value::Text("again")}})};
    });
    Open(agent, SNMP_VERSION_2C);
    SNMPVALUES values{};
    ASSERT_TRUE(library_.SubTreeA(session_, "1.3.6.1.2.1.1", &values));
    EXPECT_EQ(values.count, 1u);
    library_.ReleaseValuesA(&values);
    // The second answer is the same as, or earlier than, the name asked after. It ends the walk
    // rather than looping forever.
    EXPECT_EQ(agent.Requests().size(), 2u) << "it stopped at the second answer";
    library_.Close(session_);
    session_ = nullptr;
  }
}

TEST_F(SorvaldSession, AWalkEndsOnAnExceptionInsideTheSubtree) {
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    // This relies on the session numbering a fresh walk's first request as 1.
    const bool first = request->pdu.request_id == 1;
    const VarBind binding = first ? VarBind{kSysDescr, Value::Text("descr")}
                                  : VarBind{{1, 3, 6, 1, 2, 1, 1, 2, 0}, Value::Empty(kSyntaxNoSuchInstance)};
    return std::vector<Bytes>{AnswerTo(*request, {binding})};
  });
  Open(agent, SNMP_VERSION_2C);
  SNMPVALUES values{};
  ASSERT_TRUE(library_.SubTreeA(session_, "1.3.6.1.2.1.1", &values));
  EXPECT_EQ(values.count, 1u);
  library_.ReleaseValuesA(&values);
}

TEST_F(SorvaldSession, ASilentAgentEndsTheWaitByTheResponseWait) {
  ScriptedAgent agent(Silent());
  Open(agent);
  // A 50 ms response wait ends the wait for a silent agent.
  library_.SetResponseWaitTime(session_, 50);
  SNMPVALUE value{};
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  // A failed get leaves the record untouched, here with type 0.
  EXPECT_EQ(value.type, 0);
  // The session is idle again and takes the next request.
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  // The check is at-least-two, since WinSNMP's retries may add datagrams of their own.
  EXPECT_GE(agent.Requests().size(), 2u);
}

TEST_F(SorvaldSession, WithoutAResponseWaitTheRetriesEndTheWait) {
  // No timer: the wait ends when WinSNMP has sent the request and its
  // retries (here 2, each waiting 100 ms) without an answer.
  ScriptedAgent agent(Silent());
  Open(agent);
  library_.SetResponseWaitTime(session_, 0);
  library_.SetTimeOut(session_, 100);
  library_.SetRetryCount(session_, 2);
  // A retry count of 0 leaves the earlier 2 in place, so three datagrams are expected: the request
  // plus two retries.
  library_.SetRetryCount(session_, 0);  // not above 0: changes nothing
  SNMPVALUE value{};
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  // This waits until the agent has recorded all three datagrams before they are counted.
  ASSERT_TRUE(agent.WaitForDatagrams(3));
  const auto requests = agent.Requests();
  EXPECT_EQ(requests.size(), 3u);
  // Retries resend the same PDU, so all three datagrams carry request id 1.
  for (const Message& request : requests) EXPECT_EQ(request.pdu.request_id, 1);
}

TEST_F(SorvaldSession, AnAnswerWithAnotherRequestIdDoesNotEndTheWait) {
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    Message other = *request;
    // Shifting the id by 100 makes the answer belong to no request of this session, so only the 50
    // ms timer can end the wait.
    other.pdu.request_id += 100;
    return std::vector<Bytes>{AnswerTo(other, EachWith(*request, Value::Text("not mine")))};
  });
  Open(agent);
  library_.SetResponseWaitTime(session_, 50);
  SNMPVALUE value{};
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value)) << "the timer ended it";
}

TEST_F(SorvaldSession, AMalformedDatagramIsDroppedAndTheRightAnswerTaken) {
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    Bytes answer = AnswerTo(*request, EachWith(*request, Value::Text("right")));
    Bytes cut(answer.begin(), answer.end() - 3);
    Bytes lying = answer;
    lying[1] = 0x7F;  // a length beyond the datagram
    // Three broken datagrams come first: one truncated, one with an oversized length, and one of a
    // single byte. Each must be dropped without ending the wait.
    return std::vector<Bytes>{cut, lying, Bytes{0x30}, answer};
  });
  Open(agent);
  SNMPVALUE value{};
  ASSERT_TRUE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  EXPECT_EQ(TextOf(value), "right");
  library_.ReleaseValueA(&value);
}

TEST_F(SorvaldSession, ALateAnswerNeverSatisfiesTheNextRequest) {
  // The agent sits on the first request; once its wait has ended, it
  // answers it ("stale") just before answering the second ("fresh").
  std::optional<Message> held;
  ScriptedAgent agent([&](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    if (!held) {
      held = request;
      return std::vector<Bytes>{};
    }
    // Retries of the held request get nothing, so its wait ends by the 50 ms timer.
    if (request->pdu.request_id == held->pdu.request_id) return std::vector<Bytes>{};  // its retries
    // The stale answer carries id 1 and arrives before the fresh answer to id 2. The session must
    // skip it and take only the fresh one.
    return std::vector<Bytes>{AnswerTo(*held, EachWith(*held, Value::Text("stale"))),
                              AnswerTo(*request, EachWith(*request, Value::Text("fresh")))};
  });
  Open(agent);
  library_.SetResponseWaitTime(session_, 50);
  SNMPVALUE value{};
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  library_.SetResponseWaitTime(session_, 1000);
  ASSERT_TRUE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
  EXPECT_EQ(TextOf(value), "fresh");
  library_.ReleaseValueA(&value);
}

TEST_F(SorvaldSession, AnAnswerWithoutBindingsEndsTheWaitAsAFailure) {
  ScriptedAgent agent([](const std::optional<Message>& request, std::span<const std::uint8_t>) {
    return std::vector<Bytes>{AnswerTo(*request, {})};
  });
  Open(agent);
  // The agent answers each request, so WinSNMP does not time out. The empty answer itself must end
  // the wait.
  library_.SetResponseWaitTime(session_, 0);  // nothing else would end it
  SNMPVALUE value{};
  EXPECT_FALSE(library_.GetA(session_, "1.3.6.1.2.1.1.1.0", &value));
}

// A request made from a window message while a walk waits: the timer's
// procedure runs inside the walk's message loop.
HANDLE g_reentered_session = nullptr;
// Globals carry the session and export into the timer callback, which has no context parameter.
PFN_SNMPGetA g_get = nullptr;
// This holds -1 until the callback has run, which lets the agent's script know when to release its
// first answer.
std::atomic<int> g_reentered_result{-1};

void CALLBACK ReenterDuringWait(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // The timer is killed first so the re-entered request runs only once.
  KillTimer(hwnd, id);
  SNMPVALUE value{};
  g_reentered_result = g_get(g_reentered_session, "1.3.6.1.2.1.1.1.0", &value);
}

BOOL CALLBACK FindSessionWindow(HWND hwnd, LPARAM found) {
  WCHAR name[64] = {};
  GetClassNameW(hwnd, name, 64);
  // This compares against the class name the session registers for its hidden window. Returning
  // FALSE stops the enumeration at the first match.
  if (std::u16string(name) == u"Norvane SNMP Manager Class") {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

TEST_F(SorvaldSession, ARequestDuringAWalkIsRefusedAsBusyAndTheWalkGoesOn) {
  Mib mib = DeviceMib();
  ScriptedAgent::Script serve = MibScript(mib);
  // The agent holds its first answer until the re-entered request has run.
  ScriptedAgent agent([&](const std::optional<Message>& request, std::span<const std::uint8_t> bytes) {
    while (request->pdu.request_id == 1 && g_reentered_result == -1) std::this_thread::yield();
    return serve(request, bytes);
  });
  Open(agent);
  HWND window = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindSessionWindow, reinterpret_cast<LPARAM>(&window));
  ASSERT_NE(window, nullptr);
  // The notification window exists but stays hidden.
  EXPECT_FALSE(IsWindowVisible(window));
  g_reentered_session = session_;
  g_get = library_.GetA;
  // The timer is set on the session's own window, whose messages the walk's wait loop pumps, so
  // its callback runs inside that wait.
  ASSERT_NE(SetTimer(window, 1, 10, ReenterDuringWait), 0u);
  // A long response wait keeps the timer from ending the walk while the agent holds its answer.
  library_.SetResponseWaitTime(session_, 30000);

  SNMPVALUES values{};
  ASSERT_TRUE(library_.SubTreeA(session_, "1.3.6.1.2.1.1", &values));
  // FALSE means the busy refusal. The walk then still collects all five values.
  EXPECT_EQ(g_reentered_result, FALSE) << "refused as busy";
  EXPECT_EQ(values.count, 5u) << "the walk's results are whole";
  EXPECT_EQ(TextOf(values.items[0]), "Norvane MF-7350 fax");
  library_.ReleaseValuesA(&values);
}

TEST_F(SorvaldSession, ExportsAreFoundByOrdinalToo) {
  struct OrdinalCase {
    WORD ordinal;
    const char* name;
  };
  constexpr OrdinalCase kOrdinals[] = {
      {1, "SNMPOpenA"},          {2, "SNMPOpenW"},          {3, "SNMPClose"},          {4, "SNMPSetTimeOut"},
      {5, "SNMPSetRetryCount"},  {6, "SNMPGetA"},           {7, "SNMPGetW"},           {8, "SNMPGetNextA"},
      {9, "SNMPGetNextW"},       {10, "SNMPSubTreeA"},      {11, "SNMPSubTreeW"},      {12, "SNMPReleaseValueA"},
      {13, "SNMPReleaseValueW"}, {14, "SNMPReleaseValuesA"}, {15, "SNMPReleaseValuesW"},
      {16, "SNMPSetResponseWaitTime"},
  };
  for (const OrdinalCase& c : kOrdinals) {
    SCOPED_TRACE(c.name);
    // Each export must resolve to the same address by ordinal as by name.
    FARPROC by_ordinal = GetProcAddress(library_.module, MAKEINTRESOURCEA(c.ordinal));
    ASSERT_NE(by_ordinal, nullptr);
    EXPECT_EQ(by_ordinal, GetProcAddress(library_.module, c.name));
  }
  EXPECT_EQ(GetProcAddress(library_.module, "SNMPReleaseValueA"), GetProcAddress(library_.module, "SNMPReleaseValueW"))
      << "one function under two names";
  // There is no export beyond ordinal 16.
  EXPECT_EQ(GetProcAddress(library_.module, MAKEINTRESOURCEA(17)), nullptr);
}

}  // namespace
