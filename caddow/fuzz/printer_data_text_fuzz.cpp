// libFuzzer target: the checks the printer-data readers make of the text
// values they take from the queue (the per-user settings file name, which
// becomes part of a path, and PrinterGUID, which becomes part of a registry
// key), over any UTF-16LE text. What they accept must be exactly the forms
// the driver writes: a file name of hexadecimal digits and ".PKA" (never a
// separator, never a dot-dot), a GUID in braces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver_common/printer_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  if (driver_common::IsSettingsFileName(text)) {
    if (text.find(u'/') != std::u16string::npos || text.find(u'\\') != std::u16string::npos) std::abort();
    if (text.find(u"..") != std::u16string::npos || text.size() > 12 || !text.ends_with(u".PKA")) std::abort();
  }
  if (driver_common::IsGuidText(text)) {
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') std::abort();
    if (text.find_first_of(u"\\/\0", 0, 3) != std::u16string::npos) std::abort();
  }
  return 0;
}
