#include "classlib/command_line_info.h"

#include <string_view>
#include <vector>

#include "classlib/win_app.h"
#include "platform/base/command_line.h"

namespace {

struct ShellSwitch {
  std::u16string_view name;
  bool any_case;  // the OLE switches ignore letter case, the shell's do not
  int shell_command;
  bool embedded;
  bool automated;
};

constexpr int kKeep = -2;  // the switch leaves the shell command alone

constexpr ShellSwitch kShellSwitches[] = {
    {u"pt", false, CCommandLineInfo::FilePrintTo, false, false},
    {u"p", false, CCommandLineInfo::FilePrint, false, false},
    {u"Register", true, CCommandLineInfo::AppRegister, false, false},
    {u"Regserver", true, CCommandLineInfo::AppRegister, false, false},
    {u"Unregister", true, CCommandLineInfo::AppUnregister, false, false},
    {u"Unregserver", true, CCommandLineInfo::AppUnregister, false, false},
    {u"dde", false, CCommandLineInfo::FileDDE, false, false},
    {u"Embedding", true, kKeep, true, false},
    {u"Automation", true, kKeep, false, true},
};

bool SameAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

void CCommandLineInfo::ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag) {
    ParseParamFlag(pszParam);
  } else {
    ParseParamNotFlag(pszParam);
  }
  ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const WCHAR* pszParam) {
  const std::u16string_view param = pszParam ? std::u16string_view(pszParam) : std::u16string_view();
  for (const ShellSwitch& entry : kShellSwitches) {
    if (entry.any_case ? !SameAsciiNoCase(param, entry.name) : param != entry.name) continue;
    if (entry.shell_command != kKeep) m_nShellCommand = entry.shell_command;
    if (entry.embedded) m_bRunEmbedded = TRUE;
    if (entry.automated) m_bRunAutomated = TRUE;
    if (entry.embedded || entry.automated) m_bShowSplash = FALSE;
    return;
  }
}

void CCommandLineInfo::ParseParamNotFlag(const WCHAR* pszParam) {
  if (m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
  } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
    m_strPrinterName = pszParam;
  } else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) {
    m_strDriverName = pszParam;
  } else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) {
    m_strPortName = pszParam;
  }
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
  if (!bLast) return;
  if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
  m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

namespace classlib_internal {

void ParseCommandLineArguments(CCommandLineInfo& info, std::span<const std::u16string> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    const bool flag = !argument.empty() && (argument[0] == u'/' || argument[0] == u'-');
    const BOOL last = i + 1 == arguments.size() ? TRUE : FALSE;
    info.ParseParam(argument.c_str() + (flag ? 1 : 0), flag ? TRUE : FALSE, last);
  }
}

}  // namespace classlib_internal

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  const std::vector<std::u16string> arguments = platform::ParseCommandLine(GetCommandLineW());
  classlib_internal::ParseCommandLineArguments(rCmdInfo, arguments);
}
