// The desktop's side of the association query: xdg-mime and desktop entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace platform::internal {

// The MIME type of a dotted file extension (any case), or nullopt when the
// layer cannot name one.
std::optional<std::u16string_view> MimeTypeOfExtension(std::u16string_view dotted_extension);

// The program of a desktop entry's Exec value: its first token with the
// entry's quoting and escapes undone and field codes removed ("%%" is a
// percent sign); nullopt when nothing is left.
std::optional<std::string> ExecProgram(std::string_view exec);

// The Exec value of the [Desktop Entry] group of a desktop file's text.
std::optional<std::string> DesktopEntryExec(std::string_view file_text);

// The desktop's default application for `mime_type`, as the path of its
// program (see shell_association.h); nullopt when there is none, xdg-mime
// is missing or fails, or it takes longer than `timeout_ms`.
std::optional<std::u16string> DefaultApplicationExecutable(std::u16string_view mime_type, DWORD timeout_ms);

}  // namespace platform::internal
