// A program that opens a device context on a queue and returns from main at
// once, as a short-lived application does: the plug-in's watch thread is
// still running while the process ends.
#include <cstdio>

#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: open_device_context QUEUE\n");
    return 2;
  }
  auto dc = platform::gdi::JournalRecorder::Open(platform::Utf8ToUtf16(argv[1]), {});
  if (dc == nullptr) {
    std::fprintf(stderr, "open_device_context: the queue cannot be printed to\n");
    return 1;
  }
  return 0;
}
