// A program that reads its dialog texts as the send-dialog program's dialogs
// do: OpenLrcFile, GetLrcString for each id given, and the release at the
// end. The tests copy it into a folder of their own, beside a Caddow.lrc or
// not, and read what it printed: "reader" or "no reader", then one line per
// id, "<id> <length> <text>" in UTF-8.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lrc/lrc_glue.h"
#include "platform/base/unicode.h"

int main(int argc, char** argv) {
  OpenLrcFile();
  std::printf("%s\n", DialogLrcReader() != nullptr ? "reader" : "no reader");
  LPCWSTR previous = nullptr;
  for (int i = 1; i < argc; ++i) {
    const UINT id = static_cast<UINT>(std::strtoul(argv[i], nullptr, 10));
    LPCWSTR text = GetLrcString(id);
    // Every call answers in the one shared buffer.
    if (previous != nullptr && previous != text) return 2;
    previous = text;
    const std::u16string_view view = platform::WideView(text);
    std::printf("%u %zu %s\n", id, view.size(), platform::Utf16ToUtf8(view).c_str());
  }
  ReleaseLrcReader(&DialogLrcReader());
  return DialogLrcReader() == nullptr ? 0 : 3;
}
