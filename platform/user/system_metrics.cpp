// GetSystemMetrics and SystemParametersInfoW.
#include "platform/user/system_metrics.h"

#include <array>

#include "platform/base/last_error.h"
#include "user_state.h"
#include "window_view_calls.h"

namespace {

struct FixedMetric {
  int index;
  int value;
};

// The classic window parts at 96 dots per inch.
constexpr std::array kFixedMetrics{
    FixedMetric{SM_CXVSCROLL, 17},   FixedMetric{SM_CYHSCROLL, 17},   FixedMetric{SM_CYVSCROLL, 17},
    FixedMetric{SM_CXHSCROLL, 17},   FixedMetric{SM_CYCAPTION, 23},   FixedMetric{SM_CYSMCAPTION, 17},
    FixedMetric{SM_CYMENU, 20},      FixedMetric{SM_CXBORDER, 1},     FixedMetric{SM_CYBORDER, 1},
    FixedMetric{SM_CXFIXEDFRAME, 3}, FixedMetric{SM_CYFIXEDFRAME, 3}, FixedMetric{SM_CXSIZEFRAME, 4},
    FixedMetric{SM_CYSIZEFRAME, 4},  FixedMetric{SM_CXEDGE, 2},       FixedMetric{SM_CYEDGE, 2},
    FixedMetric{SM_CXICON, 32},      FixedMetric{SM_CYICON, 32},      FixedMetric{SM_CXSMICON, 16},
    FixedMetric{SM_CYSMICON, 16},    FixedMetric{SM_CXCURSOR, 32},    FixedMetric{SM_CYCURSOR, 32},
    FixedMetric{SM_CXMINIMIZED, 160}, FixedMetric{SM_CYMINIMIZED, 27},
};

int FixedMetricValue(int index) {
  for (const FixedMetric& metric : kFixedMetrics) {
    if (metric.index == index) return metric.value;
  }
  return 0;
}

}  // namespace

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
  using platform::user::Display;
  switch (nIndex) {
    case SM_CXSCREEN:
      return platform::user::internal::CurrentDisplay().screen.cx;
    case SM_CYSCREEN:
      return platform::user::internal::CurrentDisplay().screen.cy;
    case SM_CXFULLSCREEN: {
      Display display = platform::user::internal::CurrentDisplay();
      return display.work_area.right - display.work_area.left;
    }
    case SM_CYFULLSCREEN: {
      Display display = platform::user::internal::CurrentDisplay();
      return display.work_area.bottom - display.work_area.top - FixedMetricValue(SM_CYCAPTION);
    }
    case SM_CXMAXIMIZED: {
      Display display = platform::user::internal::CurrentDisplay();
      return display.work_area.right - display.work_area.left + 2 * FixedMetricValue(SM_CXSIZEFRAME);
    }
    case SM_CYMAXIMIZED: {
      Display display = platform::user::internal::CurrentDisplay();
      return display.work_area.bottom - display.work_area.top + 2 * FixedMetricValue(SM_CYSIZEFRAME);
    }
    default:
      return FixedMetricValue(nIndex);
  }
}

extern "C" BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
  using platform::user::internal::State;
  switch (uiAction) {
    case SPI_GETWORKAREA:
      if (!pvParam) break;
      *static_cast<RECT*>(pvParam) = platform::user::internal::CurrentDisplay().work_area;
      return TRUE;
    case SPI_GETFOREGROUNDLOCKTIMEOUT: {
      if (!pvParam) break;
      State& state = State::Get();
      std::lock_guard guard(state.lock);
      *static_cast<DWORD*>(pvParam) = state.foreground_lock_timeout_ms;
      return TRUE;
    }
    case SPI_SETFOREGROUNDLOCKTIMEOUT: {
      State& state = State::Get();
      std::lock_guard guard(state.lock);
      state.foreground_lock_timeout_ms = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(pvParam));
      return TRUE;
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
