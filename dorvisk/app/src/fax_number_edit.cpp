#include "fax_number_edit.h"

#include <string_view>

namespace {

// Ctrl+C, Backspace, Tab, Ctrl+V, Ctrl+X.
constexpr UINT kEditingKeys[] = {3, 8, 9, 22, 24};
// "." is typed too although a fax number may not hold one: the add
// operation's check refuses it with the whole number in view.
constexpr std::u16string_view kDialCharacters = u"!#*-./0123456789DFNPSTXdfnpstx";

}  // namespace

IMPLEMENT_DYNAMIC(CAdrEdit, CEdit)

BEGIN_MESSAGE_MAP(CAdrEdit, CEdit)
  ON_WM_CHAR()
END_MESSAGE_MAP()

bool CAdrEdit::AcceptsCharacter(UINT nChar) {
  for (UINT key : kEditingKeys) {
    if (nChar == key) return true;
  }
  return nChar <= 0xFFFF && kDialCharacters.find(static_cast<char16_t>(nChar)) != std::u16string_view::npos;
}

void CAdrEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (AcceptsCharacter(nChar)) CEdit::OnChar(nChar, nRepCnt, nFlags);
}
