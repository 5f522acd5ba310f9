// The one lookup of every text the settings plug-in shows: page titles,
// captions, list items, paper names, the summary, message boxes and the
// version line, by string id, from the text source chosen at load
// (text_sources.h) or the module's own string table.
#pragma once

#include <cstddef>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace caddow {

// The shared text buffer, and the buffer LoadUIText fills.
inline constexpr std::size_t kUITextChars = 1000;
inline constexpr std::size_t kLoadUITextChars = 128;
// The version-language line of the about pages.
inline constexpr UINT kLanguageVersionTextId = 12300;

// GetUIText answers the text of `string_id` in one module-wide buffer that
// the next call overwrites (at most 999 characters and the terminator;
// empty when no source has it):
//   with the language file: its text, looked up without marking the file as
//   incomplete (so its version line never ends with " !"); for id 12300
//   "Language " and the file's version; an id the file lacks comes from the
//   own string table;
//   with Gorlet: Gorlet's string table (an id it lacks is empty);
//   with neither: the own string table.
// Id 12300 taken from a string table is "Language -" and that table's text.
// The caller uses the text at once (sets it into a control, copies it).
LPCWSTR GetUIText(UINT string_id);

// SetDlgItemUIText sets control `control_id` of `window` to GetUIText.
BOOL SetDlgItemUIText(HWND window, int control_id, UINT string_id);

// LoadUIText copies the text of `string_id` into `buffer` (kLoadUITextChars
// characters): GetUIText's with a text source, the own string table's
// without one; at most 127 characters and the terminator either way.
void LoadUIText(UINT string_id, LPWSTR buffer);

}  // namespace caddow
