#include "driver_common/country_code.h"

namespace driver_common {
namespace {

struct CountryCodeState {
  CountryCodeReader reader = nullptr;
  LONG last_good = -1;
};

CountryCodeState& State() {
  static CountryCodeState state;
  return state;
}

}  // namespace

void SetCountryCodeReader(CountryCodeReader reader) { State().reader = reader; }

LONG GetCountryCode() {
  CountryCodeState& state = State();
  if (state.reader) {
    if (auto code = state.reader()) state.last_good = *code;
  }
  return state.last_good;
}

namespace testing {
void ResetCountryCodeForTesting() { State() = CountryCodeState{}; }
}  // namespace testing

}  // namespace driver_common
