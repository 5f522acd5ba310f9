// The port rules: layout off for some ports, and when a device context
// counts as printing to the queue's port.
#include "print_port_rules.h"

#include <gtest/gtest.h>

namespace harlune {
namespace {

TEST(PrintPortRules, SwitchesLayoutOffForFileHttpAndSharedPorts) {
  struct Case {
    const char16_t* port;
    bool off;
  };
  constexpr Case kCases[] = {
      {u"FILE:", true},           {u"file:", true},        {u"FILE:x", false},  {u"HTTP://host/p", true},
      {u"\\\\server\\fax", true}, {u"IP_127.0.0.1", false}, {u"LPT1:", false},  {u"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.port, c.port + std::char_traits<char16_t>::length(c.port)));
    EXPECT_EQ(SwitchesLayoutOff(c.port), c.off);
  }
}

TEST(PrintPortRules, CountsAsPrintingToThePortInOrder) {
  struct Case {
    const char* name;
    const char16_t* log;
    const char16_t* port;
    JobProgress job;
    bool counts;
    const char16_t* server;
  };
  const Case kCases[] = {
      {"a port list counts", u"Fax, Port IP_1", u"IP_1", {}, true, u""},
      {"the port name itself does not", u"IP_1", u"IP_1", {true, true, 2}, false, u""},
      {"a text holding the port counts", u"x IP_1", u"IP_1", {}, true, u""},
      {"a server path names its server", u"\\\\srv\\IP_1", u"IP_1", {}, true, u"srv"},
      {"no backslash before the port: no server", u"\\\\srvIP_1", u"IP_1", {}, true, u""},
      {"another address before DrvStartDoc", u"Fax", u"IP_1", {}, false, u""},
      {"another address after DrvStartDoc", u"Fax", u"IP_1", {true, false, 0}, true, u""},
      {"empty address in a job with a sheet sent", u"", u"IP_1", {false, true, 1}, true, u""},
      {"empty address with no page yet", u"", u"IP_1", {false, true, 0}, false, u""},
      {"an empty port name decides nothing", u"Fax", u"", {}, false, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PortVerdict verdict = PrintsToPort(c.log, c.port, c.job);
    EXPECT_EQ(verdict.counts, c.counts);
    EXPECT_EQ(verdict.server_name, std::u16string(c.server));
  }
}

}  // namespace
}  // namespace harlune
