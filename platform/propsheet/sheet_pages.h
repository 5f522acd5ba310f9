// The page handles of the property sheets: the sheet's own copy of each
// page record, checked against the live handles before it is followed.
#pragma once

#include <string>

#include "platform/propsheet/prsht.h"

struct _PSP {
  PROPSHEETPAGEW page{};
  std::u16string title;  // the copy pszTitle points into
};

namespace platform::propsheet::internal {

// Whether `page` is a handle CreatePropertySheetPageW made and nobody freed.
bool IsLivePage(HPROPSHEETPAGE page);
// Frees a live handle (the sheet does so for the pages it took).
void FreePage(HPROPSHEETPAGE page);

}  // namespace platform::propsheet::internal
