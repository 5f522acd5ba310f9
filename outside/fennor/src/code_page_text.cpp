// UTF-8 to the machine's ANSI code page and back, through the platform's
// code page conversion. Undecodable input fails rather than turning into
// replacement characters, so that a password is never silently changed on
// the way in; characters the code page lacks become its default character.
#include <string>
#include <string_view>

#include "entry_points.h"
#include "export_boundary.h"
#include "platform/base/code_page.h"
#include "platform/base/unicode.h"

extern "C" int QelUTF8ToMBCS(const char* in, int in_length, char** out, int* out_length) {
  return fennor::RunCodec(out, out_length, [&](std::string& result) {
    const auto input = fennor::InputView(in, in_length);
    if (!input) return FENNOR_ERROR;
    const auto wide = platform::Utf8ToUtf16Strict(*input);
    if (!wide) return FENNOR_ERROR;
    auto ansi = platform::WideToAnsi(*wide, CP_ACP);
    if (!ansi) return FENNOR_ERROR;
    result = std::move(*ansi);
    return FENNOR_SUCCESS;
  });
}

extern "C" int QelMBCSToUTF8(const char* in, int in_length, char** out, int* out_length) {
  return fennor::RunCodec(out, out_length, [&](std::string& result) {
    const auto input = fennor::InputView(in, in_length);
    if (!input) return FENNOR_ERROR;
    const auto wide = platform::AnsiToWide(*input, CP_ACP, MB_ERR_INVALID_CHARS);
    if (!wide) return FENNOR_ERROR;
    result = platform::Utf16ToUtf8(*wide);
    return FENNOR_SUCCESS;
  });
}
