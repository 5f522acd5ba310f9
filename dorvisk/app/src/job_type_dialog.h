// CFaxsEveryTime: the job-type dialog (103) of a queue that asks at every
// job what the device does with it: send it, keep it in the user box or the
// shared box, or register it as a cover page; and, for sending, whether the
// device lists the sent documents. OK answers the job pipe with the
// two-byte __TAG_JOBTYPE__ record, Cancel (also Esc and the close box) with
// "Cancel"; exactly one answer leaves the dialog.
#pragma once

#include "classlib/cstring.h"
#include "classlib/dialog.h"
#include "white_background.h"

namespace dorvisk {

inline constexpr UINT IDD_JOB_TYPE = 103;
inline constexpr int IDC_JOB_TYPE_FRAME = 1367;
inline constexpr int IDC_JOB_SEND = 1370;
inline constexpr int IDC_JOB_USER_BOX = 1371;
inline constexpr int IDC_JOB_SHARED_BOX = 1372;
inline constexpr int IDC_JOB_COVER_PAGE = 1373;
inline constexpr int IDC_JOB_PICTURE = 1213;
inline constexpr int IDC_SENT_LIST_FRAME = 1374;
inline constexpr int IDC_SENT_LIST_ON = 1376;
inline constexpr int IDC_SENT_LIST_OFF = 1377;

// The pictures: the sheet, then one mark per job type.
inline constexpr UINT IDB_JOB_BACKGROUND = 151;
inline constexpr UINT IDB_JOB_COVER_PAGE = 152;
inline constexpr UINT IDB_JOB_SEND = 153;
inline constexpr UINT IDB_JOB_USER_BOX = 154;
inline constexpr UINT IDB_JOB_SHARED_BOX = 155;

class CFaxsEveryTime : public CDialog {
 public:
  // The job pipe is found from the server name and the local switch of the
  // command line (job_pipe_client.h).
  CFaxsEveryTime(const CString& server_name, WORD pipe_name_local_id, CWnd* pParent = nullptr);
  ~CFaxsEveryTime() override = default;

  int m_nJobType = 0;             // 0 send, 1 user box, 2 shared box, 3 cover page
  BOOL m_bSubmitDocList = FALSE;  // the device lists the sent documents
  BOOL m_bUserBoxAllowed = FALSE; // the job has a device user, so a user box

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;
  void OnCancel() override;
  void OnPaint();
  void OnJobTypeClicked();
  LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
  // Reads the choice from the buttons, draws its picture and enables the
  // sent-list choice for sending only.
  void UpdateJobType();

  DECLARE_MESSAGE_MAP()

 private:
  CString m_server_name;
  WORD m_pipe_name_local_id;
  WhiteBackground m_background;
  // Set once an answer went to the job pipe: the close that follows OK
  // must not answer again.
  bool m_answered = false;
};

}  // namespace dorvisk
