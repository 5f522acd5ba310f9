#include "driver_common/device_capabilities.h"

#include <cstring>
#include <span>

#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_private.h"
#include "driver_common/driver_text.h"
#include "driver_common/paper_tables.h"
#include "platform/spooler/printer_driver.h"

namespace driver_common {
namespace {

struct ResolutionPair {
  LONG x;
  LONG y;
};
NORVANE_RECORD_SIZE(ResolutionPair, 8);

// ---- List writers ----

void WritePapers(void* output) {
  auto* codes = static_cast<WORD*>(output);
  for (std::size_t row = 0; row < kPaperCount; ++row) codes[row] = static_cast<WORD>(PaperTable[row].DmPaper);
}

void WritePaperSizes(void* output) {
  auto* sizes = static_cast<POINT*>(output);
  for (std::size_t row = 0; row < kPaperCount; ++row) {
    sizes[row] = POINT{PaperTable[row].Portrait.WidthMm10, PaperTable[row].Portrait.LengthMm10};
  }
}

void WriteResolutions(void* output) {
  auto* pairs = static_cast<ResolutionPair*>(output);
  for (std::size_t row = 0; row < kResolutionCount; ++row) {
    pairs[row] = ResolutionPair{ResolutionTable[row].PrintQuality, ResolutionTable[row].YResolution};
  }
}

void WriteNameSlot(WCHAR* slot, UINT string_id) {
  std::memset(slot, 0, kCapabilityNameChars * sizeof(WCHAR));
  LookupDriverText(string_id, std::span<WCHAR>(slot, kCapabilityNameChars));
}

void WritePaperNames(void* output) {
  auto* slots = static_cast<WCHAR*>(output);
  for (std::size_t row = 0; row < kPaperCount; ++row) {
    WriteNameSlot(slots + row * kCapabilityNameChars, static_cast<UINT>(PaperTable[row].NameId));
  }
}

void WriteMediaReady(void* output) {
  WriteNameSlot(static_cast<WCHAR*>(output), static_cast<UINT>(PaperTable[DefaultPaperRow()].NameId));
}

// ---- The answer table ----

struct Answer {
  WORD capability;
  DWORD value;
  void (*write)(void* output);
  std::size_t output_bytes;
};

// clang-format off
constexpr Answer kAnswers[] = {
  {DC_PAPERS,           kPaperCount,           &WritePapers,      kPaperCount * sizeof(WORD)},
  {DC_PAPERSIZE,        kPaperCount,           &WritePaperSizes,  kPaperCount * sizeof(POINT)},
  {DC_MINEXTENT,        MAKELONG(1000, 1480),  nullptr,           0},
  {DC_MAXEXTENT,        MAKELONG(2970, 4200),  nullptr,           0},
  {DC_BINS,             0,                     nullptr,           0},
  {DC_DUPLEX,           0,                     nullptr,           0},
  {DC_SIZE,             sizeof(DEVMODEW),      nullptr,           0},
  {DC_EXTRA,            kDriverExtraSize,      nullptr,           0},
  {DC_VERSION,          DM_SPECVERSION,        nullptr,           0},
  {DC_DRIVER,           0x500,                 nullptr,           0},
  {DC_BINNAMES,         0,                     nullptr,           0},
  {DC_ENUMRESOLUTIONS,  kResolutionCount,      &WriteResolutions, kResolutionCount * sizeof(ResolutionPair)},
  {DC_FILEDEPENDENCIES, 0,                     nullptr,           0},
  {DC_TRUETYPE,         1,                     nullptr,           0},
  {DC_PAPERNAMES,       kPaperCount,           &WritePaperNames,  kPaperCount * kCapabilityNameChars * sizeof(WCHAR)},
  {DC_ORIENTATION,      90,                    nullptr,           0},
  {DC_COPIES,           1,                     nullptr,           0},
  {DC_EMF_COMPLIANT,    1,                     nullptr,           0},
  {DC_COLLATE,          1,                     nullptr,           0},
  {DC_PRINTRATEUNIT,    1,                     nullptr,           0},
  {DC_MEDIAREADY,       1,                     &WriteMediaReady,  kCapabilityNameChars * sizeof(WCHAR)},
  {DC_STAPLE,           0,                     nullptr,           0},
  {DC_COLORDEVICE,      0,                     nullptr,           0},
};
// clang-format on

const Answer* FindAnswer(WORD capability) {
  for (const Answer& answer : kAnswers) {
    if (answer.capability == capability) return &answer;
  }
  return nullptr;
}

}  // namespace

void BuildCapabilityDevMode(DRVDEVMODE& devmode) {
  DRVSETTINGS settings;
  SetDefaultSettings(settings);
  DevModeFromSettings(devmode, &settings);
  CopyGroup(devmode.Blocks, settings.Blocks, kFinishingGroup);
  devmode.dm.dmFields = kCapabilityDevModeFields;
}

DWORD AnswerDeviceCapability(WORD capability, void* output, const DEVMODEW* devmode) {
  if (devmode && (devmode->dmSize < sizeof(DEVMODEW) || devmode->dmDriverExtra < kDriverExtraSize)) {
    return kCapabilityUnknown;
  }
  if (capability == DC_FIELDS) return devmode ? devmode->dmFields : kCapabilityDevModeFields;
  const Answer* answer = FindAnswer(capability);
  if (!answer) return kCapabilityUnknown;
  if (answer->write && output) answer->write(output);
  return answer->value;
}

std::size_t CapabilityOutputBytes(WORD capability) {
  const Answer* answer = FindAnswer(capability);
  return answer ? answer->output_bytes : 0;
}

}  // namespace driver_common
