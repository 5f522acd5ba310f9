// DrvEscape's answers.
#include "escape_answers.h"

#include <cstring>

namespace harlune {

namespace {

constexpr DWORD kMaxCopyCount = 99;
constexpr char kTechnology[] = "Raster";  // written with its terminating zero

ULONG QuerySupport(ULONG in_size, const void* in) {
  if (in == nullptr || in_size < sizeof(WORD)) return 0;
  WORD asked = 0;
  std::memcpy(&asked, in, sizeof(asked));
  return (asked == QUERYESCSUPPORT || asked == SETCOPYCOUNT) ? 1 : 0;
}

ULONG SetCopyCount(ULONG in_size, const void* in, ULONG out_size, void* out, DWORD& copy_count) {
  if (in == nullptr || in_size < sizeof(DWORD)) return 0xFFFFFFFF;
  DWORD asked = 0;
  std::memcpy(&asked, in, sizeof(asked));
  // Unsigned: 0xFFFFFFFF is a large count, not -1.
  if (asked > kMaxCopyCount) asked = kMaxCopyCount;
  if (asked == 0) asked = 1;
  copy_count = asked;
  if (out != nullptr && out_size >= sizeof(DWORD)) std::memcpy(out, &copy_count, sizeof(copy_count));
  return 0;
}

ULONG GetTechnology(ULONG out_size, void* out) {
  if (out == nullptr || out_size < sizeof(kTechnology)) return 0;
  std::memcpy(out, kTechnology, sizeof(kTechnology));
  return 1;
}

}  // namespace

ULONG AnswerEscape(ULONG escape, ULONG in_size, const void* in, ULONG out_size, void* out, DWORD& copy_count) {
  switch (escape) {
    case QUERYESCSUPPORT: return QuerySupport(in_size, in);
    case SETCOPYCOUNT: return SetCopyCount(in_size, in, out_size, out, copy_count);
    case GETTECHNOLOGY: return GetTechnology(out_size, out);
    default: return 0;
  }
}

}  // namespace harlune
