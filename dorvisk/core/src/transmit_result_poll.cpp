// DeviceData::CommandFaxTransmitResult: polls the device until it says the
// transmission succeeded, or the attempts are spent.
#include "dorvisk/device_data.h"
#include "dorvisk/program_log.h"
#include "dorvisk/xml_transmit_result.h"
#include "platform/kernel/clock.h"

// Each poll builds, sends and reads one request. The loop stops at the first SUCCESS, on cancel,
// or after the last poll. A WAIT answer or a refusal only leads to the next poll, and result stays
// FALSE.
BOOL DeviceData::CommandFaxTransmitResult(TransmitResultRequest& request, int attempts) {
  using dorvisk::LogPrintf;
  dorvisk::InitLog();
  LogPrintf(u"CDorviskApp - CommandFaxTransmitResult(): Start\n");
  m_strIPAddress = CString(request.strAddress.c_str(), static_cast<int>(request.strAddress.size()));
  m_wPort = request.wPort;

  CXmlTransmitResult command;
  command.SetAddress(request.strAddress);
  // A port of 0 means none was given, so the device is asked on port 80.
  command.SetPort(m_wPort != 0 ? m_wPort : 80);
  // An attempts value of 0 or less falls back to kDefaultTransmitPolls.
  const int polls = attempts > 0 ? attempts : dorvisk::kDefaultTransmitPolls;
  BOOL result = FALSE;
  for (int poll = 0; poll < polls && !result && !CancelRequested(); ++poll) {
    // The device needs time between answers; a poll never follows the last
    // one at once.
    if (poll > 0) Sleep(dorvisk::kTransmitPollPauseMs);
    BOOL answered = FALSE;
    int state = kTransmitUnknown;
    if (command.IsLoaded() && command.Open()) {
      command.BuildTransmitResultRequest(request);
      if (command.SendCmd("/pcapp")) answered = command.ReadTransmitResult(state);
    }
    // This is closed on every poll, answered or not, so each poll opens a fresh command document
    // and connection.
    command.CloseRequest();
    LogPrintf(u"CDorviskApp - CommandFaxTransmitResult(GetData): result_cmd = 0x%x\n", static_cast<UINT>(answered));
    LogPrintf(u"CDorviskApp - CommandFaxTransmitResult(GetData): iRet = 0x%x\n", static_cast<UINT>(state));
    if (answered && state == kTransmitSuccess) result = TRUE;
  }
  LogPrintf(u"CDorviskApp - CommandFaxTransmitResult(): result = 0x%x\n", static_cast<UINT>(result));
  return result;
}
