// DeviceData::RecvAddressInfo: both address books and their groups.
#include "platform/user/control_messages.h"
#include "dorvisk/device_data.h"
#include "dorvisk/device_tags.h"
#include "dorvisk/program_log.h"
#include "dorvisk/xml_addr_tbl.h"
#include "platform/base/code_page.h"
#include "platform/kernel/clock.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"

namespace {
constexpr char kFunction[] = "CDorviskApp::RecvAddressInfo";
// The pause with the full bar before the page shows the books.
constexpr DWORD kFullBarPauseMs = 1000;

// A name or password that does not convert to the ANSI code page is sent as an empty text.
std::string Ansi(const CString& text) { return platform::WideToAnsi(text.GetView()).value_or(std::string()); }
}  // namespace

// Given to CXmlAddrTbl as its progress step, so it runs once per record read: it moves the bar one
// step past its current position. A null bar does nothing.
void DeviceData::AddressProgressStep(HWND progress_bar) {
  if (!progress_bar) return;
  const auto position = static_cast<int>(SendMessageW(progress_bar, PBM_GETPOS, 0, 0));
  dorvisk::LogPrintf(u"PROGRESSBAR=%d\n", position);
  SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(position + 1), 0);
}

BOOL DeviceData::RecvAddressInfo(HWND progress_bar) {
  using namespace dorvisk;
  LogPrintfFunc(kFunction, u"Start!\n");
  const std::string user = Ansi(m_strUserName);
  const std::string password = Ansi(m_strPassword);
  CXmlAddrTbl command;
  command.SetAddress(std::u16string(m_strIPAddress.GetView()));
  if (m_wPort != 0) command.SetPort(m_wPort);
  if (progress_bar) SendMessageW(progress_bar, PBM_SETRANGE, 0, MAKELPARAM(0, kAddressProgressRange));
  command.SetProgressStep(&DeviceData::AddressProgressStep, progress_bar);

  // Starts as "no answer" so that a cancel before the group request is never taken as success.
  int group_result = kAddressRequestFailed;
  if (!CancelRequested()) {
    LogPrintfFunc(kFunction, u"personal address book: user=%s password=********\n", m_strUserName.GetString());
    const int personal = command.GetData(user.c_str(), password.c_str(), 0, m_AddrList[0]);
    // The shared book is skipped when the personal read was refused the user (1) or got no answer
    // (6). The group lists are still asked for whatever the personal result was.
    if (personal != kAddressFailAuthenticate && personal != kAddressRequestFailed && !CancelRequested()) {
      LogPrintfFunc(kFunction, u"shared address book: user=%s password=********\n", m_strUserName.GetString());
      command.GetData(user.c_str(), password.c_str(), 1, m_AddrList[1]);
    }
    if (!CancelRequested()) {
      group_result = command.GetDataGroupList(user.c_str(), password.c_str(), m_AddrList[0], m_AddrList[1]);
      // Only a successful group read marks the group lists as present.
      if (group_result == kAddressSuccess) m_bGroupList = TRUE;
    }
  }

  BOOL result = TRUE;
  if (CancelRequested()) {
    // Nothing was asked or the answer is not wanted: no box, nothing shown.
    LogPrintfFunc(kFunction, u"cancelled\n");
    result = FALSE;
  } else if (group_result == kAddressSuccess) {
    if (progress_bar) SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(kAddressProgressRange), 0);
    Sleep(kFullBarPauseMs);
  } else if (group_result == kAddressFailAuthenticate || group_result == kAddressRequestFailed) {
    const CString& text = group_result == kAddressFailAuthenticate ? m_strAuthFailureText : m_strCommFailureText;
    MessageBoxW(nullptr, text, m_strAppTitle, MB_ICONERROR);
    result = FALSE;
  }
  // The check runs again after the box, so the books are shown after a failure too, unless a
  // cancel came meanwhile.
  if (!CancelRequested()) ShowAddressInfo();
  LogPrintfFunc(kFunction, u"End!\n");
  return result;
}
