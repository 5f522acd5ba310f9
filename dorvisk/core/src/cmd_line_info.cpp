/*
 * Reads MFC command-line parameters of the form name=value into CCmdLineInfo members. Every
 * parameter first goes to CCommandLineInfo::ParseParam. Only flag parameters are then matched,
 * without regard to case, against the rows of kOptions. The first row that matches fills either a
 * text member with the rest of the parameter or a number member with its leading decimal digits,
 * clamped at 32 bits. CmdTextToInt gives an atoi-like conversion that clamps to the int range.
 */
#include "dorvisk/cmd_line_info.h"

#include <cstdint>
#include <string_view>

#include "dorvisk/program_log.h"

namespace {

constexpr char kParseTag[] = "CCmdLineInfo::ParseParam";

// One option: its name with "=", and the member it fills with the format its
// new value is logged with (none for mode=, which logs the parameter only).
// `log_rest` options also log what followed their digits.
struct Option {
  // Includes the "=" so that "dn=x" is matched whole and the value starts after it.
  std::u16string_view name;
  // Each row sets exactly one of text and number; the other is null.
  CString CCmdLineInfo::*text;
  DWORD CCmdLineInfo::*number;
  // Null only for mode=, whose new value is not logged.
  const char16_t* member_name;
  bool log_rest;
};

// Names must be lower case, because StartsWithNoCase lowers only the parameter's letters.
constexpr Option kOptions[] = {
    {u"mode=", nullptr, &CCmdLineInfo::m_nMode, nullptr, false},
    {u"dn=", &CCmdLineInfo::m_sDriverName, nullptr, u"m_sDriverName", false},
    {u"srv=", &CCmdLineInfo::m_sServerName, nullptr, u"m_sServerName", false},
    {u"pn=", nullptr, &CCmdLineInfo::m_nHttpPort, u"m_nHttpPort", true},
    {u"cpl=", nullptr, &CCmdLineInfo::m_nCmdPipeNameLocalID, u"m_nCmdPipeNameLocalID", true},
    {u"ierun=", &CCmdLineInfo::m_sIERun, nullptr, u"m_sIERun", false},
    {u"url=", &CCmdLineInfo::m_sUrl, nullptr, u"m_sUrl", false},
    {u"printername=", &CCmdLineInfo::m_sPrinterName, nullptr, u"m_sPrinterName", false},
    {u"contents=", &CCmdLineInfo::m_sContents, nullptr, u"m_sContents", false},
    {u"submitdoclist=", &CCmdLineInfo::m_sSubmitDocList, nullptr, u"m_sSubmitDocList", false},
    {u"machinename=", &CCmdLineInfo::m_smachine_name, nullptr, u"m_smachine_name", false},
    {u"machinelocation=", &CCmdLineInfo::m_smachine_location, nullptr, u"m_smachine_location", false},
    {u"user=", &CCmdLineInfo::m_is_user, nullptr, u"m_is_user", false},
    {u"jobid=", &CCmdLineInfo::m_sJobid, nullptr, u"m_sJobid", false},
    {u"resultdisplay=", nullptr, &CCmdLineInfo::m_nReultDisplay, u"m_nReultDisplay", false},
    {u"clientip=", &CCmdLineInfo::m_sCientIP, nullptr, u"m_sCientIP", false},
    {u"trcount=", nullptr, &CCmdLineInfo::m_ntrcount, u"m_ntrcount", false},
    {u"opfunc=", nullptr, &CCmdLineInfo::m_OptionalFunc, u"m_OptionalFunc", false},
};

// Only ASCII A to Z in text are lowered, so "DN=x" matches "dn=" and other characters must be
// equal.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view name) {
  if (text.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != name[i]) return false;
  }
  return true;
}

// The decimal digits at the start of `text`, and where they end. A value
// past 32 bits stops at the largest one, as the C runtime's reader does.
DWORD ReadUnsigned(std::u16string_view text, std::size_t& end) {
  // Once value passes 0xFFFFFFFF it stops growing, so the 64-bit sum cannot overflow, while end
  // still moves past the remaining digits. Example: "4294967296x" gives 0xFFFFFFFF with end at 10.
  std::uint64_t value = 0;
  end = 0;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
    if (value <= 0xFFFFFFFFu) value = value * 10 + static_cast<unsigned>(text[end] - u'0');
    ++end;
  }
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

}  // namespace

CCmdLineInfo::~CCmdLineInfo() = default;

void CCmdLineInfo::ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) {
  const std::u16string_view param = pszParam ? std::u16string_view(pszParam) : std::u16string_view();
  dorvisk::LogPrintfFunc(kParseTag, u"Start param=pszParam=%s,bFlag=%s,bLast=%s\n", param,
                         bFlag ? u"TRUE" : u"FALSE", bLast ? u"TRUE" : u"FALSE");
  // A null parameter reaches the base class as an empty string.
  CCommandLineInfo::ParseParam(pszParam ? pszParam : u"", bFlag, bLast);
  if (!bFlag) return;

  for (const Option& option : kOptions) {
    if (!StartsWithNoCase(param, option.name)) continue;
    const std::u16string_view value = param.substr(option.name.size());
    dorvisk::LogPrintfFunc(kParseTag, u"pszParam=%s\n", param);
    if (option.text) {
      CString& member = this->*option.text;
      member.Format(u"%s", value);
      dorvisk::LogPrintfFunc(kParseTag, u"%s=%s\n", option.member_name, member);
      return;
    }
    std::size_t end = 0;
    DWORD& member = this->*option.number;
    // No leading digits give 0; for example "pn=abc" stores 0 and then logs "abc" as the rest.
    member = ReadUnsigned(value, end);
    if (option.member_name) {
      dorvisk::LogPrintfFunc(kParseTag, u"%s=%d\n", option.member_name, member);
    }
    if (option.log_rest) dorvisk::LogPrintfFunc(kParseTag, u"pszEndPtr=%s\n", value.substr(end));
    return;
  }
}

// Skips leading space and \t through \r and reads one optional sign. Example: "  -2147483649"
// reads 2147483649, which is at least 0x80000000, so the result is INT32_MIN.
int CmdTextToInt(const CString& text) {
  const std::u16string_view view = text.GetView();
  std::size_t at = 0;
  while (at < view.size() && (view[at] == u' ' || (view[at] >= u'\t' && view[at] <= u'\r'))) ++at;
  bool negative = false;
  if (at < view.size() && (view[at] == u'-' || view[at] == u'+')) negative = view[at++] == u'-';
  std::size_t end = 0;
  const std::uint64_t value = ReadUnsigned(view.substr(at), end);
  // Beyond the range of int the number stops at its end, as the C runtime's
  // conversion does.
  if (negative) return value >= 0x80000000u ? INT32_MIN : -static_cast<int>(value);
  // 2147483647 itself also lands here and gives INT32_MAX, the same value.
  return value >= 0x7FFFFFFFu ? INT32_MAX : static_cast<int>(value);
}
