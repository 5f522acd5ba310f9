#include "paper_names.h"

#include "driver_common/driver_text.h"
#include "driver_common/paper_names.h"
#include "driver_common/printer_data.h"
#include "module_state.h"
#include "printer_store.h"
#include "ui_text.h"

namespace caddow {
namespace {

// The helpers copy each text out before they ask for the next, so one
// buffer serves every lookup.
LPCWSTR HelperText(UINT string_id) {
  if (ModuleHandle() == nullptr) return nullptr;
  static WCHAR text[kLoadUITextChars];
  LoadUIText(string_id, text);
  return text;
}

}  // namespace

void InstallHelperTextLookup() { driver_common::SetDriverTextLookup(&HelperText); }
void RemoveHelperTextLookup() { driver_common::SetDriverTextLookup(nullptr); }

BOOL WritePaperNamesAsPrinterDb(HANDLE printer) {
  return SetPrinterDataBlob(printer, &driver_common::GetPrinterDbPaperNames(), sizeof(driver_common::PAPERNAMES),
                            static_cast<int>(driver_common::BlobKind::kPrinterDB));
}

}  // namespace caddow
