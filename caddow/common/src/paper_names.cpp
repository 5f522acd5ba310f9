#include "driver_common/paper_names.h"

#include <span>

#include "driver_common/driver_text.h"

namespace driver_common {
namespace {

struct PaperNameState {
  PAPERNAMES names{};
  PAPERNAMES printer_db{};
  bool loaded = false;
};

PaperNameState& State() {
  static PaperNameState state;
  return state;
}

}  // namespace

UINT LoadPaperNames() {
  PaperNameState& state = State();
  if (!state.loaded) {
    for (std::size_t row = 0; row < kPaperCount; ++row) {
      UINT id = kPaperNameTextBase + static_cast<UINT>(PaperTable[row].OwnCode);
      LookupDriverText(id, std::span<WCHAR>(state.names.Name[row]));
    }
    state.printer_db = state.names;
    state.loaded = true;
  }
  return static_cast<UINT>(kPaperCount);
}

bool PaperNamesLoaded() { return State().loaded; }

const PAPERNAMES& GetPaperNames() { return State().names; }

const PAPERNAMES& GetPrinterDbPaperNames() { return State().printer_db; }

namespace testing {
void ResetPaperNamesForTesting() { State() = PaperNameState{}; }
}  // namespace testing

}  // namespace driver_common
