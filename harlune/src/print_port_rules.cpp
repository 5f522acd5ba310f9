// The port rules of a PDEV.
#include "print_port_rules.h"

#include <algorithm>

namespace harlune {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Lower(x) == Lower(y);
         });
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr std::u16string_view kTwoBackslashes = u"\\\\";

}  // namespace

bool SwitchesLayoutOff(std::u16string_view port_name) {
  return StartsWithIgnoringCase(port_name, u"http://") || port_name.starts_with(kTwoBackslashes) ||
         EqualsIgnoringCase(port_name, u"FILE:");
}

PortVerdict PrintsToPort(std::u16string_view log_address, std::u16string_view port_name, const JobProgress& job) {
  PortVerdict verdict;
  if (log_address.empty() && job.sheet_sent && job.job_page_count > 0) {
    verdict.counts = true;
    return verdict;
  }
  if (log_address.find(u", Port") != std::u16string_view::npos) {
    verdict.counts = true;
    return verdict;
  }
  // An empty port name is "contained" in every text; it decides nothing.
  if (!port_name.empty()) {
    if (log_address == port_name) return verdict;
    const std::size_t at = log_address.find(port_name);
    if (at != std::u16string_view::npos) {
      verdict.counts = true;
      if (log_address.starts_with(kTwoBackslashes) && at > kTwoBackslashes.size() && log_address[at - 1] == u'\\') {
        verdict.server_name = std::u16string(log_address.substr(2, at - 1 - 2));
      }
      return verdict;
    }
  }
  verdict.counts = job.start_doc_done;
  return verdict;
}

}  // namespace harlune
