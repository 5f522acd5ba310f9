// CAdrEdit: the edit control of the address-book page's fax-number field. It
// lets through only what a fax number is typed with (digits, "!", "#", "*",
// "-", ".", "/", the dial letters DFNPSTX in either case) and the editing
// keys (Backspace, Tab, Ctrl+C, Ctrl+V, Ctrl+X); every other character,
// full-width ones included, is dropped before the control sees it. Pasted
// text is not filtered: adding the destination checks the whole number.
#pragma once

#include "classlib/controls.h"

class CAdrEdit : public CEdit {
  DECLARE_DYNAMIC(CAdrEdit)

 public:
  CAdrEdit() = default;
  ~CAdrEdit() override = default;

  // TRUE for a character the field takes while the user types.
  static bool AcceptsCharacter(UINT nChar);

 protected:
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  DECLARE_MESSAGE_MAP()
};
