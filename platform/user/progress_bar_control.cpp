// The "msctls_progress32" class: a position within a range
// (control_messages.h).
#include <algorithm>

#include "dialog_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/window.h"

namespace platform::user::internal {

namespace {

struct ProgressState {
  int low = 0;
  int high = 100;
  int position = 0;
  int step = 10;
};

// Sets the position brought into the range; the previous one.
LRESULT MoveTo(ProgressState& state, long long position) {
  const int previous = state.position;
  state.position = static_cast<int>(std::clamp<long long>(position, state.low, std::max(state.low, state.high)));
  return previous;
}

LRESULT SetRange(ProgressState& state, int low, int high) {
  const LRESULT previous = MAKELONG(static_cast<WORD>(state.low), static_cast<WORD>(state.high));
  state.low = low;
  state.high = high;
  MoveTo(state, state.position);
  return previous;
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, ProgressState& state) {
  switch (message) {
    case PBM_SETRANGE:
      return SetRange(state, LOWORD(static_cast<DWORD>(lparam)), HIWORD(static_cast<DWORD>(lparam)));
    case PBM_SETRANGE32:
      return SetRange(state, static_cast<int>(wparam), static_cast<int>(lparam));
    case PBM_GETRANGE:
      return wparam ? state.low : state.high;
    case PBM_SETPOS:
      return MoveTo(state, static_cast<int>(wparam));
    case PBM_DELTAPOS:
      return MoveTo(state, static_cast<long long>(state.position) + static_cast<int>(wparam));
    case PBM_SETSTEP: {
      const int previous = state.step;
      state.step = static_cast<int>(wparam);
      return previous;
    }
    case PBM_STEPIT: {
      long long next = static_cast<long long>(state.position) + state.step;
      if (next > state.high) next = state.low + (next - state.high);
      const int previous = state.position;
      MoveTo(state, next);
      return previous;
    }
    case PBM_GETPOS:
      return state.position;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK ProgressBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<ProgressState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
