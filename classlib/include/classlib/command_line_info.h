// CCommandLineInfo: what a program's command line asks for, with MFC's
// semantics, and the parse that CWinApp::ParseCommandLine runs.
//
// ParseCommandLine splits the process's command line by the platform's
// command-line rules (platform/base/command_line.h: the quotes around an
// argument or a value are gone, and no quoted value can become a second
// argument), skips the program name and calls ParseParam once per argument,
// in order: bFlag is TRUE when the argument began with '/' or '-' (that
// character removed), bLast is TRUE for the last one.
//
// The standard ParseParam: a flag that is one of the shell switches
// ("pt", "p" and "dde", letter case counting; "Register", "Regserver",
// "Unregister", "Unregserver", "Embedding" and "Automation" in any case)
// sets the shell command or the embedding state; any other flag (such as
// "mode=1") changes nothing. The first argument without a flag is the file
// name; after "/pt" the next three are printer, driver and port. After the
// last argument a file name turns FileNew into FileOpen, and the splash
// screen shows unless the program runs embedded or automated.
#pragma once

#include <span>
#include <string>

#include "classlib/cstring.h"
#include "classlib/object.h"

class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

  CCommandLineInfo() = default;
  ~CCommandLineInfo() override = default;

  // One argument of the command line (see above).
  virtual void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CStringW m_strFileName;
  CStringW m_strPrinterName;
  CStringW m_strDriverName;
  CStringW m_strPortName;

 protected:
  void ParseParamFlag(const WCHAR* pszParam);
  void ParseParamNotFlag(const WCHAR* pszParam);
  void ParseLast(BOOL bLast);
};

namespace classlib_internal {
// Hands `arguments` (the program name first) to info.ParseParam as
// CWinApp::ParseCommandLine does with the process's own arguments.
void ParseCommandLineArguments(CCommandLineInfo& info, std::span<const std::u16string> arguments);
}  // namespace classlib_internal
