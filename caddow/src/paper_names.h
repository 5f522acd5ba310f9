// The localized paper names as the plug-in gives them to the common helpers
// (dmFormName, DC_PAPERNAMES, DC_MEDIAREADY) and writes them into the
// queue's printer data PrinterDB, which the rendering plug-in reads.
#pragma once

#include "platform/base/types.h"

namespace caddow {

// InstallHelperTextLookup makes LoadUIText the text lookup of the common
// helpers, so that the 16 paper-name slots (driver_common/paper_names.h) and
// the capability lists are filled from the plug-in's text sources. While the
// module handle is not known the lookup answers nothing, and the names load
// empty. RemoveHelperTextLookup takes it away again before the sources go.
void InstallHelperTextLookup();
void RemoveHelperTextLookup();

// WritePaperNamesAsPrinterDb writes the second copy of the 16 slots as the
// queue's PrinterDB (2560 bytes, with PrinterDBSize first); TRUE when both
// values were written. The document sheet does so when its result is kept.
BOOL WritePaperNamesAsPrinterDb(HANDLE printer);

}  // namespace caddow
