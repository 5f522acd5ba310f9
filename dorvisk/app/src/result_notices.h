// The two notices of the transmission-result mode: CFaxsSendFailed (dialog
// 108), which stays until OK, and CFaxsSendSuccess (dialog 109), which also
// closes itself 5 seconds after it shows (a timer, so on the clock the
// platform's timers run on). Each says which box the job went to.
#pragma once

#include "classlib/dialog.h"
#include "white_background.h"

namespace dorvisk {

inline constexpr UINT IDD_SEND_FAILED = 108;
inline constexpr UINT IDD_SEND_SUCCESS = 109;
inline constexpr int IDC_FAILED_STATUS = 1851;
inline constexpr int IDC_SUCCESS_STATUS = 1871;
inline constexpr UINT_PTR kSuccessCloseTimer = 1;
inline constexpr UINT kSuccessCloseMs = 5000;

// What the two notices share: the title and the status text chosen by the
// job's type (1 user box, 2 shared box, 3 cover page, else the send box).
class CResultNotice : public CDialog {
 public:
  int m_nType = 0;

  BOOL OnInitDialog() override;

 protected:
  struct Texts {
    UINT title;
    int status_control;
    UINT send_box, user_box, shared_box, cover_page;
  };
  CResultNotice(UINT template_id, const Texts& texts) : CDialog(template_id), m_texts(texts) {}
  LRESULT OnCtlColor(WPARAM, LPARAM) { return m_background.Answer(); }

  DECLARE_MESSAGE_MAP()

 private:
  Texts m_texts;
  WhiteBackground m_background;
};

class CFaxsSendFailed : public CResultNotice {
 public:
  CFaxsSendFailed();
};

class CFaxsSendSuccess : public CResultNotice {
 public:
  CFaxsSendSuccess();
  BOOL OnInitDialog() override;

 protected:
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()
};

}  // namespace dorvisk
