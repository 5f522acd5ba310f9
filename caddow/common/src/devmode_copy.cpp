#include "driver_common/devmode_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/spooler/printer_driver.h"

namespace driver_common {
namespace {

// A standard part must reach past dmDriverExtra for its sizes to mean anything.
constexpr std::size_t kHeaderEnd = offsetof(DEVMODEW, dmFields);

bool HasHeader(const DEVMODEW& devmode) { return devmode.dmSize >= kHeaderEnd; }

}  // namespace

DWORD CopyDevMode(const DEVMODEW& source, DEVMODEW& destination) {
  if (!HasHeader(source) || !HasHeader(destination)) return 0;
  const WORD kept_version = destination.dmDriverVersion;
  const WORD kept_size = destination.dmSize;
  const WORD kept_extra = destination.dmDriverExtra;
  const WORD source_size = source.dmSize;
  const WORD source_extra = source.dmDriverExtra;

  const std::size_t standard = std::min(source_size, kept_size);
  std::memmove(&destination, &source, standard);
  destination.dmDriverVersion = kept_version;
  destination.dmSize = kept_size;
  destination.dmDriverExtra = kept_extra;

  const std::size_t extra = std::min(source_extra, kept_extra);
  std::memmove(reinterpret_cast<BYTE*>(&destination) + kept_size,
               reinterpret_cast<const BYTE*>(&source) + source_size, extra);
  return static_cast<DWORD>(standard + extra);
}

BOOL CopyDevModeLimited(const DEVMODEW* source, const DEVMODEW* reference, DEVMODEW* destination) {
  if (!destination || !source || !HasHeader(*source)) return FALSE;
  if (!reference) {
    if (!HasHeader(*destination)) return FALSE;
    const DWORD total = std::min(DevModeTotalSize(*source), DevModeTotalSize(*destination));
    std::memmove(destination, source, total);
    return total != 0 ? TRUE : FALSE;
  }
  if (!HasHeader(*reference)) return FALSE;
  const DEVMODEW& by_size = reference->dmSize <= source->dmSize ? *reference : *source;
  const DEVMODEW& by_extra = reference->dmDriverExtra <= source->dmDriverExtra ? *reference : *source;
  // Read all four before writing: the destination may be the reference itself.
  const WORD format_version = by_size.dmSpecVersion;
  const WORD size = by_size.dmSize;
  const WORD driver_version = by_extra.dmDriverVersion;
  const WORD extra = by_extra.dmDriverExtra;
  destination->dmSpecVersion = format_version;
  destination->dmSize = size;
  destination->dmDriverVersion = driver_version;
  destination->dmDriverExtra = extra;
  return CopyDevMode(*source, *destination) != 0 ? TRUE : FALSE;
}

BOOL ConvertDevModeCopy(DWORD mode, const DEVMODEW* input, DEVMODEW* output, LONG* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (mode) {
    case CDM_CONVERT: {
      if (!input || !output || !HasHeader(*output) || *size < static_cast<LONG>(DevModeTotalSize(*output))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      CopyDevMode(*input, *output);
      *size = static_cast<LONG>(DevModeTotalSize(*output));
      return TRUE;
    }
    case CDM_CONVERT351: {
      if (!output || *size < kDevMode351Total) {
        *size = kDevMode351Total;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      output->dmSize = kDevMode351Size;
      output->dmDriverVersion = 0x350;
      output->dmDriverExtra = kDevMode351Extra;
      DWORD copied = input ? CopyDevMode(*input, *output) : 0;
      output->dmSpecVersion = 0x320;
      *size = kDevMode351Total;
      if (copied == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace driver_common
