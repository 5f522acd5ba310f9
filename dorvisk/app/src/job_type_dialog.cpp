/*
 * Runs the job-type dialog and answers the driver's job pipe with the user's choice. OnInitDialog
 * presets the radio buttons and loads the texts from the language file. Every click and every
 * paint goes through UpdateJobType, which reads the checked buttons back into m_nJobType and
 * m_bSubmitDocList, draws the matching picture and enables the sent-list choice for sending only.
 * OK sends the job-type record and Cancel sends a cancel; m_answered keeps the second from
 * following the first.
 */
#include "job_type_dialog.h"

#include "brimlet/utilities.h"
#include "classlib/win_app.h"
#include "dorvisk/job_pipe_client.h"
#include "dorvisk/program_log.h"
#include "lrc/lrc_glue.h"
#include "platform/user/drawing.h"
#include "platform/user/transparent_bitmap.h"
#include "platform/user/window_focus.h"

namespace dorvisk {
namespace {

constexpr char kPipeTag[] = "CFaxsEveryTime::CreatePipe";

// The job types in button order, with the mark each draws.
struct JobTypeButton {
  int id;
  UINT bitmap;
};
// Index order is the job-type value: UpdateJobType stores the index of the first checked button,
// so checking the shared box gives 2. Reordering the rows changes the values sent on the pipe.
constexpr JobTypeButton kJobTypes[] = {
    {IDC_JOB_SEND, IDB_JOB_SEND},
    {IDC_JOB_USER_BOX, IDB_JOB_USER_BOX},
    {IDC_JOB_SHARED_BOX, IDB_JOB_SHARED_BOX},
    {IDC_JOB_COVER_PAGE, IDB_JOB_COVER_PAGE},
};

struct DialogText {
  int control;  // 0: the dialog's title
  UINT text;
};
constexpr DialogText kTexts[] = {
    {0, 1503},
    {IDC_JOB_TYPE_FRAME, 1663},
    {IDC_JOB_SEND, 1623},
    {IDC_JOB_USER_BOX, 1624},
    {IDC_JOB_SHARED_BOX, 1625},
    {IDC_JOB_COVER_PAGE, 1626},
    {IDC_SENT_LIST_FRAME, 1664},
    {IDC_SENT_LIST_ON, 1632},
    {IDC_SENT_LIST_OFF, 1633},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFaxsEveryTime, CDialog)
  ON_MESSAGE(WM_CTLCOLORDLG_MESSAGE, OnCtlColor)
  ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColor)
  ON_WM_PAINT()
  ON_BN_CLICKED(IDC_JOB_SEND, OnJobTypeClicked)
  ON_BN_CLICKED(IDC_JOB_USER_BOX, OnJobTypeClicked)
  ON_BN_CLICKED(IDC_JOB_SHARED_BOX, OnJobTypeClicked)
  ON_BN_CLICKED(IDC_JOB_COVER_PAGE, OnJobTypeClicked)
  ON_BN_CLICKED(IDC_SENT_LIST_ON, OnJobTypeClicked)
  ON_BN_CLICKED(IDC_SENT_LIST_OFF, OnJobTypeClicked)
END_MESSAGE_MAP()

CFaxsEveryTime::CFaxsEveryTime(const CString& server_name, WORD pipe_name_local_id, CWnd* pParent)
    : CDialog(IDD_JOB_TYPE, pParent), m_server_name(server_name), m_pipe_name_local_id(pipe_name_local_id) {}

BOOL CFaxsEveryTime::OnInitDialog() {
  CDialog::OnInitDialog();
  // Send is always preselected, whatever the queue's job type.
  for (const JobTypeButton& button : kJobTypes) CheckDlgButton(button.id, BST_UNCHECKED);
  CheckDlgButton(IDC_JOB_SEND, BST_CHECKED);
  // The user box stays disabled unless the caller set m_bUserBoxAllowed before DoModal.
  if (!m_bUserBoxAllowed) GetDlgItem(IDC_JOB_USER_BOX)->EnableWindow(FALSE);
  CheckDlgButton(IDC_SENT_LIST_ON, m_bSubmitDocList ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SENT_LIST_OFF, m_bSubmitDocList ? BST_UNCHECKED : BST_CHECKED);
  const BOOL sending = m_nJobType == 0;
  // Enabling follows m_nJobType as the caller left it, although Send is checked. The first paint
  // calls UpdateJobType, which brings the two sent-list buttons into line with the checked button.
  for (int id : {IDC_SENT_LIST_FRAME, IDC_SENT_LIST_ON, IDC_SENT_LIST_OFF}) GetDlgItem(id)->EnableWindow(sending);

  OpenLrcFile();
  for (const DialogText& text : kTexts) {
    if (text.control == 0) {
      SetWindowText(GetLrcString(text.text));
    } else {
      SetDlgItemText(text.control, GetLrcString(text.text));
    }
  }
  // The language file stays open only while the texts are looked up and is released before the
  // dialog shows.
  ReleaseLrcReader(&DialogLrcReader());
  return TRUE;
}

void CFaxsEveryTime::UpdateJobType() {
  UINT bitmap = IDB_JOB_SEND;
  // Takes the first checked job-type button. If none is checked, m_nJobType keeps its last value
  // while the picture falls back to the send mark.
  for (int type = 0; type < static_cast<int>(std::size(kJobTypes)); ++type) {
    if (IsDlgButtonChecked(kJobTypes[type].id) == BST_CHECKED) {
      m_nJobType = type;
      bitmap = kJobTypes[type].bitmap;
      break;
    }
  }
  if (CWnd* frame = GetDlgItem(IDC_JOB_PICTURE)) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(frame->GetSafeHwnd(), &paint);
    if (dc) {
      // The background sheet goes down first and the type's mark on top of it, both at the frame's
      // origin.
      platform::user::DrawTransparentBitmap(dc, AfxGetResourceHandle(), IDB_JOB_BACKGROUND, 0, 0);
      platform::user::DrawTransparentBitmap(dc, AfxGetResourceHandle(), bitmap, 0, 0);
      EndPaint(frame->GetSafeHwnd(), &paint);
    }
  }
  m_bSubmitDocList = IsDlgButtonChecked(IDC_SENT_LIST_ON) == BST_CHECKED;
  const BOOL sending = m_nJobType == 0;
  GetDlgItem(IDC_SENT_LIST_ON)->EnableWindow(sending);
  GetDlgItem(IDC_SENT_LIST_OFF)->EnableWindow(sending);
}

void CFaxsEveryTime::OnJobTypeClicked() { UpdateJobType(); }

void CFaxsEveryTime::OnPaint() {
  PAINTSTRUCT paint{};
  BeginPaint(GetSafeHwnd(), &paint);
  UpdateJobType();
  EndPaint(GetSafeHwnd(), &paint);
}

LRESULT CFaxsEveryTime::OnCtlColor(WPARAM, LPARAM) { return m_background.Answer(); }

void CFaxsEveryTime::OnOK() {
  // The record goes in a zero-filled block of its own, as the pipe's other
  // writers hand theirs.
  UpdateJobType();
  // If the allocation fails, no record is sent but the dialog still ends as answered.
  auto* record = static_cast<__TAG_JOBTYPE__*>(kMemAlloc(4));
  if (record) {
    record->JobType = static_cast<BYTE>(m_nJobType);
    record->SubmitDocList = m_bSubmitDocList ? 1 : 0;
    SendJobPipeMessage(kPipeTag, m_server_name, m_pipe_name_local_id,
                       std::span(reinterpret_cast<const BYTE*>(record), sizeof(__TAG_JOBTYPE__)));
    LPVOID block = record;
    kMemFree(&block);
  }
  m_answered = true;
  LogPrintf(u"送信終了\n");
  // m_answered is already set, so a WM_CLOSE that reaches OnCancel returns without a second
  // answer.
  if (HWND main = GetActiveWindow()) ::SendMessageW(main, WM_CLOSE, 0, 0);
  EndDialog(IDOK);
}

void CFaxsEveryTime::OnCancel() {
  // After OK has answered, the close that follows ends here without sending "Cancel" or calling
  // EndDialog.
  if (m_answered) return;
  LogPrintfFunc("CFaxsEveryTime::OnBnClickedCancel", u"Start!\n");
  SendJobPipeCancel(kPipeTag, m_server_name, m_pipe_name_local_id);
  m_answered = true;
  LogPrintf(u"End!\n");
  EndDialog(IDCANCEL);
}

}  // namespace dorvisk
