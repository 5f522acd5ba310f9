#include "dialog_command_lines.h"

#include <vector>

#include "platform/base/command_line.h"

namespace harlune {

namespace {

std::u16string Number(unsigned long long value) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

std::u16string Signed(LONG value) {
  if (value >= 0) return Number(static_cast<unsigned long long>(value));
  return u"-" + Number(static_cast<unsigned long long>(-static_cast<long long>(value)));
}

// The service number as eight digits ("%08d").
std::u16string ServiceNumber(LONG value) {
  std::u16string digits = Signed(value);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), u'0');
  return digits;
}

std::optional<std::u16string> Build(std::vector<std::u16string> arguments) {
  return platform::BuildCommandLine(arguments);
}

}  // namespace

std::optional<std::u16string> SendDialogCommandLine(const SendDialogLine& line) {
  return Build({line.program, u"/dn=" + line.printer_name, u"/srv=" + line.server_name,
                u"/pn=" + Number(line.http_port), u"/cpl=" + Number(line.local_pipe ? 1 : 0),
                u"/opfunc=" + Number(line.optional_function)});
}

std::optional<std::u16string> JobTypeDialogCommandLine(const JobTypeDialogLine& line) {
  // The option name keeps its mixed case; the program matches names
  // without regard to case.
  return Build({line.program, u"/mode=1", u"/user=" + line.user_name, u"/contents=4",
                u"/SubmitDocList=" + Signed(line.submit_doc_list)});
}

std::optional<std::u16string> ResultNoticeCommandLine(const ResultNoticeLine& line) {
  return Build({line.program, u"/mode=2", u"/srv=" + line.device_address, u"/pn=" + Number(line.http_port),
                u"/clientip=" + line.client_ip, u"/jobid=" + ServiceNumber(line.service_number),
                u"/contents=" + Signed(line.job_type), u"/resultdisplay=" + Signed(line.result_display),
                u"/dn=" + line.printer_name, u"/trcount=" + Number(line.transmit_result_count)});
}

std::optional<std::u16string> BrowserLoginCommandLine(const BrowserLoginLine& line) {
  std::u16string url = u"http://" + line.device_address + u":" + Number(line.http_port) +
                       u"/FAXLOGIN.HTM?SERVICENO=" + ServiceNumber(line.service_number) + u"&SENDERIP=" +
                       line.client_ip;
  if (line.digest) url += u"&DIGEST=" + *line.digest;
  return Build({line.program, u"/ierun=" + line.browser, u"/url=" + url});
}

}  // namespace harlune
