// CEtcDlg (dialog 401): the send view's other-settings page. Whether a cover
// sheet goes with the fax and which of the device's cover pages, the cover
// sheet's subject and message body, the file format and the transmission
// report. The Send command reads its members, the saved settings store and
// restore them, and the worker thread refills its cover-page list between
// WM_USER+3 and WM_USER+4.
//
// The subject and the body are checked for their display width when they
// lose the focus: a full-width, hiragana or ideographic character counts 2,
// any other 1; a text wider than its limit (80, 1024) gets a warning and the
// focus again, and is kept as it is. Only a language file carries the
// warnings' texts; without them no check is made.
#pragma once

#include "classlib/controls.h"
#include "classlib/dialog.h"
#include "ui_strings.h"

namespace dorvisk {

inline constexpr UINT IDD_ETC_PAGE = 401;
inline constexpr int IDC_ETC_COVER_FRAME = 1042;
inline constexpr int IDC_ETC_COVER_ICON = 1043;
inline constexpr int IDC_ETC_DO_NOT_ATTACH = 1044;
inline constexpr int IDC_ETC_ATTACH = 1045;
inline constexpr int IDC_ETC_SELECT_LABEL = 1046;
inline constexpr int IDC_ETC_COVER_LIST = 1047;
inline constexpr int IDC_ETC_EDIT_LABEL = 1048;
inline constexpr int IDC_ETC_SUBJECT_LABEL = 1049;
inline constexpr int IDC_ETC_SUBJECT = 1050;
inline constexpr int IDC_ETC_BODY_LABEL = 1051;
inline constexpr int IDC_ETC_BODY = 1052;
inline constexpr int IDC_ETC_FORMAT_FRAME = 1053;
inline constexpr int IDC_ETC_TIFF = 1054;
inline constexpr int IDC_ETC_TIFF_S = 1055;
inline constexpr int IDC_ETC_PDF = 1056;
inline constexpr int IDC_ETC_REPORT_FRAME = 1057;
inline constexpr int IDC_ETC_REPORT_OFF = 1058;
inline constexpr int IDC_ETC_REPORT_ON = 1059;

// The page's own message: the focus back to a text that was too wide
// (wParam: its control id).
inline constexpr UINT kMsgEtcRefocus = WM_APP + 1;

inline constexpr int kSubjectWidthLimit = 80;
inline constexpr int kBodyWidthLimit = 1024;

// The display width of a text: 2 for each character typed full-width,
// hiragana or ideographic, 1 for any other; a combining sequence counts once.
int DisplayWidth(const CString& text);

class CEtcDlg : public CDialog {
  DECLARE_DYNAMIC(CEtcDlg)

 public:
  explicit CEtcDlg(const __TAG_UISTRING__& strings);

  // The page's start: its captions, the defaults, the cover-sheet controls
  // off.
  BOOL OnInitDialog() override;
  // The defaults of the page's start and of the view's Clear.
  void SetDefaults();
  // Radio 1044 and 1045: the cover-sheet controls (list, subject, body and
  // their labels) off or on; the radio buttons stay as they are.
  void OnBnClickedDoNotAttach();
  void OnBnClickedAttach();

  CString m_sCoverFrame;     // 1042
  CButton m_btnDoNotAttach;  // 1044
  CButton m_btnAttach;       // 1045
  CString m_sSelectLabel;    // 1046
  CString m_sEditLabel;      // 1048
  CString m_sSubjectLabel;   // 1049
  CString m_sBodyLabel;      // 1051
  CString m_sFormatFrame;    // 1053
  CButton m_btnTiff;         // 1054
  CButton m_btnTiffS;        // 1055
  CButton m_btnPdf;          // 1056
  CString m_sReportFrame;    // 1057
  CButton m_btnReportOff;    // 1058
  CButton m_btnReportOn;     // 1059
  int m_nAttachCover = 0;    // 0 do not attach, 1 attach
  CComboBox m_cmbCoverPage;  // 1047
  int m_nCoverPage = 0;      // the selected line of 1047
  CString m_sSubject;        // 1050
  CString m_sBody;           // 1052
  int m_nFileFormat = 1;     // 0 TIFF-S, 1 TIFF, 2 PDF
  int m_nTxReport = 0;       // 0 off, 1 on
  CEdit m_edtSubject;        // 1050
  CEdit m_edtBody;           // 1052

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT OnCoverListStart(WPARAM wParam, LPARAM lParam);
  LRESULT OnCoverListDone(WPARAM wParam, LPARAM lParam);
  void OnEnKillfocusSubject();
  void OnEnKillfocusBody();
  LRESULT OnRefocus(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void SetCoverSheetControls(BOOL enable);
  void CheckDisplayWidth(int edit_id, int limit, const CString& warning);

  const __TAG_UISTRING__& m_strings;
  BOOL m_bWarned = FALSE;  // a warning was shown and its text has not had the focus back yet
};

}  // namespace dorvisk
