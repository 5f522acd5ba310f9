// print_processor: the spooler's print processor. Started by the spooler
// side as the local system account, it plays one journal into the printer's
// driver and delivers the job through the printer's port:
//
//   print_processor JOURNAL PRINTER                whole journal, checked first
//   print_processor --commits FD JOURNAL PRINTER   a journal still being recorded:
//                                                  each page plays once committed
//
// It links the platform alone: the engine's raster fonts (FreeType) are all
// a journal's text records need, so no document library comes with it.
#include <exception>
#include <string>
#include <vector>

#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(platform::Utf8ToUtf16(argv[i]));
    return platform::gdi::JournalPlaybackMain(arguments);
  } catch (const std::exception&) {
    return 2;
  }
}
