// The answers to GDI's device-capability queries, as a pure function of the
// query, the output buffer and a DEVMODE. The export (which keeps the
// queue's names for the module, loads the paper names and validates or
// rebuilds the DEVMODE from the queue's settings) calls it last.
#pragma once

#include <cstddef>

#include "caddow/settings_records.h"

namespace driver_common {

// dmFields of the DEVMODE the capability query builds when it is given none.
inline constexpr DWORD kCapabilityDevModeFields = 0x13703;
// Characters of one name slot of DC_PAPERNAMES and DC_MEDIAREADY.
inline constexpr std::size_t kCapabilityNameChars = 64;
// The answer for a query the driver does not know, or an undersized DEVMODE.
inline constexpr DWORD kCapabilityUnknown = 0xFFFFFFFFu;

// BuildCapabilityDevMode is the DEVMODE the query uses without one: built
// from the default settings with every private block (the finishing block
// too) and kCapabilityDevModeFields.
void BuildCapabilityDevMode(DRVDEVMODE& devmode);

// AnswerDeviceCapability answers `capability`. A DEVMODE whose dmSize is
// below 220 or dmDriverExtra below 4876 gives kCapabilityUnknown; a null
// DEVMODE stands for BuildCapabilityDevMode. List queries answer their count
// and write the list only when `output` is given, which must then hold
// CapabilityOutputBytes(capability) bytes. Paper names come through the
// module's text lookup (driver_text.h), cut to 63 characters.
DWORD AnswerDeviceCapability(WORD capability, void* output, const DEVMODEW* devmode);

// The bytes a list query writes (0 for a query that writes nothing).
std::size_t CapabilityOutputBytes(WORD capability);

}  // namespace driver_common
