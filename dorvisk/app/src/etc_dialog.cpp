/*
 * Implements the send view's other-settings page. At its start it takes its captions from the
 * other-settings record of the UI strings, sets its defaults and pushes the members to the
 * controls through DoDataExchange. The attach radios switch the cover-sheet controls on or off.
 * Around a refill of the cover list, the busy message saves the controls into the members, and the
 * idle message selects the line given in lParam and writes the members back. When the subject or
 * body loses the focus, its DisplayWidth is checked, and a text over the limit gets a warning and
 * then, through a posted message, the focus again.
 */
#include "etc_dialog.h"

#include "classlib/data_exchange.h"
#include "dorvisk/device_worker.h"
#include "dorvisk/program_log.h"
#include "platform/base/string_type.h"
#include "platform/user/window_focus.h"

namespace dorvisk {

IMPLEMENT_DYNAMIC(CEtcDlg, CDialog)

BEGIN_MESSAGE_MAP(CEtcDlg, CDialog)
  ON_BN_CLICKED(IDC_ETC_DO_NOT_ATTACH, OnBnClickedDoNotAttach)
  ON_BN_CLICKED(IDC_ETC_ATTACH, OnBnClickedAttach)
  ON_MESSAGE(kMsgCoverBusy, OnCoverListStart)
  ON_MESSAGE(kMsgCoverIdle, OnCoverListDone)
  ON_EN_KILLFOCUS(IDC_ETC_SUBJECT, OnEnKillfocusSubject)
  ON_EN_KILLFOCUS(IDC_ETC_BODY, OnEnKillfocusBody)
  ON_MESSAGE(kMsgEtcRefocus, OnRefocus)
END_MESSAGE_MAP()

namespace {

// The controls a cover sheet needs, in the order they are switched.
constexpr int kCoverSheetControls[] = {IDC_ETC_COVER_LIST,    IDC_ETC_SUBJECT,       IDC_ETC_BODY,
                                       IDC_ETC_SELECT_LABEL,  IDC_ETC_EDIT_LABEL,    IDC_ETC_SUBJECT_LABEL,
                                       IDC_ETC_BODY_LABEL};

// Where the other-settings record of the UI strings keeps each text.
enum OtherSettingsText {
  // Indexes 7 to 9 of the record are not read on this page.
  kCoverFrameText = 0,
  kAttachText = 1,
  kDoNotAttachText = 2,
  kSelectText = 3,
  kEditText = 4,
  kSubjectText = 5,
  kBodyText = 6,
  kFormatText = 10,
  kTiffText = 11,
  kTiffSText = 12,
  kPdfText = 13,
  kReportText = 14,
  kOffText = 15,
  kOnText = 16,
};
constexpr std::size_t kSubjectWarning = 5;  // 2203 in the messages record
constexpr std::size_t kBodyWarning = 6;     // 2204

}  // namespace

// CharNextW steps over a whole character, combining marks included, and only its first unit or
// surrogate pair is classified; for example "AB" followed by one ideograph gives 1 + 1 + 2 = 4.
int DisplayWidth(const CString& text) {
  int width = 0;
  for (LPCWSTR at = text.GetString(); *at != u'\0';) {
    LPCWSTR next = CharNextW(at);
    WORD types[2] = {};
    // The character's own units: one, or the two of a surrogate pair.
    const int units = (next - at >= 2 && at[0] >= 0xD800 && at[0] <= 0xDBFF) ? 2 : 1;
    // A character whose type cannot be read adds nothing to the width.
    if (GetStringTypeExW(LOCALE_SYSTEM_DEFAULT, CT_CTYPE3, at, units, types)) {
      width += (types[0] & (C3_FULLWIDTH | C3_HIRAGANA | C3_IDEOGRAPH)) ? 2 : 1;
    }
    at = next;
  }
  return width;
}

CEtcDlg::CEtcDlg(const __TAG_UISTRING__& strings) : CDialog(IDD_ETC_PAGE), m_strings(strings) {}

void CEtcDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ETC_COVER_FRAME, m_sCoverFrame);
  DDX_Control(pDX, IDC_ETC_DO_NOT_ATTACH, m_btnDoNotAttach);
  DDX_Control(pDX, IDC_ETC_ATTACH, m_btnAttach);
  DDX_Text(pDX, IDC_ETC_SELECT_LABEL, m_sSelectLabel);
  DDX_Text(pDX, IDC_ETC_EDIT_LABEL, m_sEditLabel);
  DDX_Text(pDX, IDC_ETC_SUBJECT_LABEL, m_sSubjectLabel);
  DDX_Text(pDX, IDC_ETC_BODY_LABEL, m_sBodyLabel);
  DDX_Text(pDX, IDC_ETC_FORMAT_FRAME, m_sFormatFrame);
  DDX_Control(pDX, IDC_ETC_TIFF, m_btnTiff);
  DDX_Control(pDX, IDC_ETC_TIFF_S, m_btnTiffS);
  DDX_Control(pDX, IDC_ETC_PDF, m_btnPdf);
  DDX_Text(pDX, IDC_ETC_REPORT_FRAME, m_sReportFrame);
  DDX_Control(pDX, IDC_ETC_REPORT_OFF, m_btnReportOff);
  DDX_Control(pDX, IDC_ETC_REPORT_ON, m_btnReportOn);
  DDX_Radio(pDX, IDC_ETC_DO_NOT_ATTACH, m_nAttachCover);
  DDX_Control(pDX, IDC_ETC_COVER_LIST, m_cmbCoverPage);
  DDX_CBIndex(pDX, IDC_ETC_COVER_LIST, m_nCoverPage);
  DDX_Text(pDX, IDC_ETC_SUBJECT, m_sSubject);
  // On saving, the length is capped at the same number as the display width, so 50 ideographs
  // (width 100) pass here although the focus check warns about them.
  DDV_MaxChars(pDX, m_sSubject, kSubjectWidthLimit);
  DDX_Text(pDX, IDC_ETC_BODY, m_sBody);
  DDV_MaxChars(pDX, m_sBody, kBodyWidthLimit);
  // The group is numbered from 1055, so the default 1 is button 1054, TIFF.
  DDX_Radio(pDX, IDC_ETC_TIFF_S, m_nFileFormat);
  DDX_Radio(pDX, IDC_ETC_REPORT_OFF, m_nTxReport);
  DDX_Control(pDX, IDC_ETC_SUBJECT, m_edtSubject);
  DDX_Control(pDX, IDC_ETC_BODY, m_edtBody);
}

BOOL CEtcDlg::OnInitDialog() {
  constexpr char kTag[] = "CEtcDlg::OnInitDialog";
  LogPrintfFunc(kTag, u"Start!\n");
  CDialog::OnInitDialog();
  const auto& texts = m_strings.m_sOtherSettings;
  m_sCoverFrame = texts[kCoverFrameText];
  m_sSelectLabel = texts[kSelectText];
  m_sEditLabel = texts[kEditText];
  m_sSubjectLabel = texts[kSubjectText];
  m_sBodyLabel = texts[kBodyText];
  m_sFormatFrame = texts[kFormatText];
  m_sReportFrame = texts[kReportText];
  const std::pair<int, int> buttons[] = {{IDC_ETC_ATTACH, kAttachText}, {IDC_ETC_DO_NOT_ATTACH, kDoNotAttachText},
                                         {IDC_ETC_TIFF, kTiffText},     {IDC_ETC_TIFF_S, kTiffSText},
                                         {IDC_ETC_PDF, kPdfText},       {IDC_ETC_REPORT_OFF, kOffText},
                                         {IDC_ETC_REPORT_ON, kOnText}};
  for (const auto& [id, text] : buttons) {
    // A button missing from the template is skipped, not an error.
    if (HWND button = ::GetDlgItem(m_hWnd, id)) ::SetWindowTextW(button, texts[static_cast<std::size_t>(text)]);
  }
  // The defaults leave "do not attach" chosen, so the cover-sheet controls start disabled to match
  // it, before UpdateData(FALSE) shows the members.
  SetDefaults();
  OnBnClickedDoNotAttach();
  UpdateData(FALSE);
  LogPrintfFunc(kTag, u"End!\n");
  return TRUE;
}

void CEtcDlg::SetDefaults() {
  m_nAttachCover = 0;
  m_nCoverPage = 0;
  m_sSubject.Empty();
  m_sBody.Empty();
  // TIFF, the second button of the group.
  m_nFileFormat = 1;
  m_nTxReport = 0;
}

void CEtcDlg::SetCoverSheetControls(BOOL enable) {
  for (int id : kCoverSheetControls) {
    HWND control = ::GetDlgItem(m_hWnd, id);
    // Enabled states are compared as booleans, because IsWindowEnabled and enable may be any
    // nonzero value; a control already in the wanted state is left alone.
    if (control == nullptr || (::IsWindowEnabled(control) != FALSE) == (enable != FALSE)) continue;
    // A control that loses its state while it has the focus hands the focus
    // back along the tab order first.
    if (::GetFocus() == control) {
      // This runs before the disable, so the focus is not left on a disabled control.
      if (HWND previous = ::GetNextDlgTabItem(m_hWnd, control, TRUE)) ::SetFocus(previous);
    }
    ::EnableWindow(control, enable);
  }
}

void CEtcDlg::OnBnClickedDoNotAttach() { SetCoverSheetControls(FALSE); }

void CEtcDlg::OnBnClickedAttach() { SetCoverSheetControls(TRUE); }

LRESULT CEtcDlg::OnCoverListStart(WPARAM, LPARAM) {
  // Saves what the user has typed and chosen into the members, so the idle message's
  // UpdateData(FALSE) puts it back after the list is refilled.
  UpdateData(TRUE);
  return 1;
}

LRESULT CEtcDlg::OnCoverListDone(WPARAM, LPARAM lParam) {
  // lParam is the line to select in the refilled list.
  m_nCoverPage = static_cast<int>(lParam);
  UpdateData(FALSE);
  return 1;
}

void CEtcDlg::CheckDisplayWidth(int edit_id, int limit, const CString& warning) {
  // An empty warning text means no check is made. m_bWarned stops the focus losses caused by the
  // box itself from warning again.
  if (warning.IsEmpty() || m_bWarned) return;
  HWND edit = ::GetDlgItem(m_hWnd, edit_id);
  if (edit == nullptr) return;
  CString text;
  FromHandle(edit)->GetWindowText(text);
  if (text.IsEmpty() || DisplayWidth(text) <= limit) return;
  // The focus is on its way elsewhere while the edit hears that it lost it
  // (and the box moves it too): it comes back once those moves have ended,
  // and until then the edit's losses of it warn no more.
  m_bWarned = TRUE;
  MessageBox(warning.GetString(), nullptr, MB_OK | MB_ICONWARNING);
  // The refocus is posted, not sent, so it runs only after the box and the pending focus moves
  // have ended.
  PostMessage(kMsgEtcRefocus, static_cast<WPARAM>(edit_id));
}

LRESULT CEtcDlg::OnRefocus(WPARAM wParam, LPARAM) {
  // The flag is cleared first, so the next focus loss of either edit is checked again.
  m_bWarned = FALSE;
  if (HWND edit = ::GetDlgItem(m_hWnd, static_cast<int>(wParam))) ::SetFocus(edit);
  return 0;
}

void CEtcDlg::OnEnKillfocusSubject() {
  // Index 5 of the messages record holds the subject's warning; index 6 holds the body's.
  CheckDisplayWidth(IDC_ETC_SUBJECT, kSubjectWidthLimit, m_strings.m_sMessages[kSubjectWarning]);
}

void CEtcDlg::OnEnKillfocusBody() {
  CheckDisplayWidth(IDC_ETC_BODY, kBodyWidthLimit, m_strings.m_sMessages[kBodyWarning]);
}

}  // namespace dorvisk
