// The dialog font as the view draws it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::gtk {

// The base units of the font `face` at `point_size` on the 96-dpi display,
// measured with pango as Win32 measures a dialog font: the average width of
// the 52 Latin letters, rounded, and the font's line height. The font is also
// Any thread; nullopt when pango measures nothing.
std::optional<SIZE> MeasureDialogFont(std::u16string_view face, WORD point_size);

// The family list a face is drawn with: the face, then fontconfig's sans
// font, which covers what the face lacks (Japanese among it).
std::string DialogFontFamilies(std::u16string_view face);

}  // namespace platform::gtk
