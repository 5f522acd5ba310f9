// The 16 localized paper names, one slot of 80 characters per row of the
// paper table, loaded once per process from text ids 2000 plus the row's own
// code. dmFormName takes them; a second copy is the content of the printer
// data PrinterDB.
//
// Loading goes through the module's text lookup (driver_text.h). Without a
// lookup the names load empty, which still counts as loaded. The slots are
// module-wide and unguarded, as the plug-ins keep them: they are filled once
// and read at once by the caller.
#pragma once

#include <cstddef>

#include "caddow/settings_records.h"

namespace driver_common {

inline constexpr std::size_t kPaperNameChars = 80;
inline constexpr UINT kPaperNameTextBase = 2000;

// The 16 slots as they are stored (160 bytes each).
struct PAPERNAMES {
  WCHAR Name[kPaperCount][kPaperNameChars];
};
NORVANE_RECORD_SIZE(PAPERNAMES, 2560);

// LoadPaperNames fills the slots when they are not loaded yet and answers
// 16. A name longer than its slot is cut to 79 characters.
UINT LoadPaperNames();
bool PaperNamesLoaded();

// The loaded names (empty slots before LoadPaperNames), and the second copy
// that goes into PrinterDB.
const PAPERNAMES& GetPaperNames();
const PAPERNAMES& GetPrinterDbPaperNames();

namespace testing {
// Forgets the loaded names, so a test can load them again through another lookup.
void ResetPaperNamesForTesting();
}  // namespace testing

}  // namespace driver_common
