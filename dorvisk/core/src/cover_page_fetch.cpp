// DeviceData::RecvCoverPage: the cover pages the send dialog offers.
#include <memory>

#include "platform/user/control_messages.h"
#include "dorvisk/device_data.h"
#include "dorvisk/program_log.h"
#include "dorvisk/xml_cover_page.h"
#include "platform/base/code_page.h"
#include "platform/user/message_queue.h"

namespace {
// The function name that this file's log lines carry.
constexpr char kFunction[] = "CDorviskApp::RecvCoverPage";

// ANSI forms of the user's texts; a text the code page cannot hold is sent
// empty (the device then refuses the login) rather than mangled.
std::string Ansi(const CString& text) { return platform::WideToAnsi(text.GetView()).value_or(std::string()); }
}  // namespace

// Appends records in order until kMaxCoverPages are kept, or until the first record with ID -1 or
// an empty name, which ends the list. Because RecvCoverPage resets the combo box and the array
// together, combo item i is m_CoverPage[i]; with a null combo box only the array is filled.
void DeviceData::AddCoverPageToComboBox(HWND combo_box, const CoverPageArray& records, int type) {
  for (const auto& record : records) {
    if (m_nCoverPageCount >= static_cast<int>(kMaxCoverPages)) break;
    if (record.nID == -1 || record.strName.IsEmpty()) break;
    if (combo_box) {
      SendMessageW(combo_box, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(record.strName.GetString()));
    }
    auto& kept = m_CoverPage[static_cast<std::size_t>(m_nCoverPageCount)];
    kept.nID = record.nID;
    kept.nType = type;
    kept.strName = record.strName;
    ++m_nCoverPageCount;
  }
}

// Clears both lists, then fetches the shared cover pages as type 1. The private ones, type 0,
// follow only when bit 0 of m_dwOptionalFunction is set. A cancel request is checked before each
// fetch.
void DeviceData::RecvCoverPage(HWND combo_box) {
  using dorvisk::LogPrintfFunc;
  if (combo_box) SendMessageW(combo_box, CB_RESETCONTENT, 0, 0);
  m_nCoverPageCount = 0;
  // Clears entries kept from an earlier call.
  m_CoverPage.fill(__TAG_COVERPAGE__{});
  if (CancelRequested()) return;

  LogPrintfFunc(kFunction, u"Start! address=%s port=%u\n", m_strIPAddress.GetString(), static_cast<UINT>(m_wPort));
  CXmlCoverPage command;
  command.SetAddress(std::u16string(m_strIPAddress.GetView()));
  // With port 0 the command keeps its own default port.
  if (m_wPort != 0) command.SetPort(m_wPort);
  const std::string user = Ansi(m_strUserName);
  const std::string password = Ansi(m_strPassword);

  LogPrintfFunc(kFunction, u"== START GET_SHARE_COVVERPAGE ==\n");
  auto records = std::make_unique<CoverPageArray>();
  command.GetData(user.c_str(), password.c_str(), 1, *records);
  LogPrintfFunc(kFunction, u"Call AddCoverPageToComboBox\n");
  AddCoverPageToComboBox(combo_box, *records, 1);
  LogPrintfFunc(kFunction, u"== END GET_SHARE_COVVERPAGE ==\n");

  if ((m_dwOptionalFunction & 1) != 0 && !CancelRequested()) {
    LogPrintfFunc(kFunction, u"== START GET_PRIVATE_COVVERPAGE ==\n");
    // A new array, so the private fetch starts empty.
    records = std::make_unique<CoverPageArray>();
    command.GetData(user.c_str(), password.c_str(), 0, *records);
    LogPrintfFunc(kFunction, u"Call AddCoverPageToComboBox\n");
    AddCoverPageToComboBox(combo_box, *records, 0);
    LogPrintfFunc(kFunction, u"== END GET_PRIVATE_COVVERPAGE ==\n");
  }
}
