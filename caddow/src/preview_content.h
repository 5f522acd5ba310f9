// The content of the summary and finish panels, drawn inside their fill.
#pragma once

#include <optional>

#include "caddow/settings_records.h"
#include "platform/user/drawing.h"

namespace caddow {

// The summary list (heading, then one line per item that has a value).
void PaintSummary(HWND page, HDC dc, SIZE size, const DRVSETTINGS& settings, std::optional<DWORD> optional_function,
                  HMODULE module);
// The finished output's picture inside `fill` (the panel's filled area).
void PaintFinish(HWND page, HDC dc, SIZE size, RECT fill, const DRVSETTINGS& settings, HMODULE module);

}  // namespace caddow
