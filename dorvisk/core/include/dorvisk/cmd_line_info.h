// CCmdLineInfo: the send-dialog program's command line.
//
// The rendering plug-in starts the program with named options, each "/" or
// "-", a name with its "=", and a value. ParseParam matches the start of each
// flag argument against the names in the order of the table in
// cmd_line_info.cpp, without regard to letter case; the first match decides
// and an argument that matches none is ignored. A text option takes all that
// follows the "="; a number option the unsigned decimal digits at its start
// (none give 0; more than 32 bits hold stop at 4294967295). A repeated option
// overwrites the earlier value.
#pragma once

#include "classlib/command_line_info.h"
#include "classlib/cstring.h"

class CCmdLineInfo : public CCommandLineInfo {
 public:
  CCmdLineInfo() = default;
  ~CCmdLineInfo() override;

  void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) override;

  // Copies of the texts the application reads.
  CString GetCmdDriverName() const { return m_sDriverName; }
  CString GetCmdServerName() const { return m_sServerName; }
  CString GetCmdIERun() const { return m_sIERun; }
  CString GetCmdUrl() const { return m_sUrl; }
  CString GetCmdContents() const { return m_sContents; }
  CString GetCmdSubmitDocList() const { return m_sSubmitDocList; }
  CString GetCmdUser() const { return m_is_user; }
  CString GetCmdJobid() const { return m_sJobid; }
  CString GetCmdClientIP() const { return m_sCientIP; }

  // The members, one an option, in the order of the option table.
  DWORD m_nMode = 0;                  // mode=: 0 send dialog or browser hand-off, 1 job type, 2 result
  CString m_sDriverName;              // dn=: the queue's name
  CString m_sServerName;              // srv=: print server name, or the device address in mode 2
  DWORD m_nHttpPort = 0;              // pn=: 0 is the device commands' default, 80
  DWORD m_nCmdPipeNameLocalID = 0;    // cpl=: non-zero forces the local job pipe
  CString m_sIERun;                   // ierun=: browser hand-off and its browser
  CString m_sUrl;                     // url=: the page the hand-off opens
  CString m_sPrinterName;             // printername=
  CString m_sContents;                // contents=: a decimal number as text
  CString m_sSubmitDocList;           // submitdoclist=: a decimal number as text
  CString m_smachine_name;            // machinename=
  CString m_smachine_location;        // machinelocation=
  CString m_is_user;                  // user=: not empty allows saving in the user box
  CString m_sJobid;                   // jobid=: the job's service number
  DWORD m_nReultDisplay = 0;          // resultdisplay=: non-zero shows the success notice
  CString m_sCientIP;                 // clientip=
  DWORD m_ntrcount = 0;               // trcount=: polls of the transmission result
  DWORD m_OptionalFunc = 0;           // opfunc=: bit 0 = extended fax functions
};

// A text option that holds a number (contents=, submitdoclist=) read as a
// signed decimal number, as the readers of those members take it; an empty
// or non-numeric text gives 0.
int CmdTextToInt(const CString& text);
