#include "driver_common/driver_text.h"

#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"

namespace driver_common {
namespace {

DriverTextLookup g_lookup = nullptr;

}  // namespace

void SetDriverTextLookup(DriverTextLookup lookup) { g_lookup = lookup; }

std::size_t LookupDriverText(UINT string_id, std::span<WCHAR> out) {
  if (out.empty()) return 0;
  LPCWSTR text = g_lookup ? g_lookup(string_id) : nullptr;
  return platform::CopyTruncated(out, platform::WideView(text)).length;
}

}  // namespace driver_common
