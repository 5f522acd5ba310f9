// The job's document settings, written into its DEVMODE and checked by the
// driver's DEVMODE services.
#include "job_settings.h"

#include <array>
#include <charconv>
#include <cstring>

#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_merge.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/option_rules.h"
#include "driver_common/printer_data.h"
#include "platform/base/memory.h"
#include "platform/spooler/devmode.h"

namespace faxprint {
namespace {

// The N-up choices of the driver: pages a sheet to the stored choice.
constexpr std::array<SettingValue, 4> kNupValues{{{"1", 0}, {"2", 1}, {"4", 3}, {"8", 5}}};
// The N-up page orders 0..3: where the next page of a sheet goes.
constexpr std::array<SettingValue, 4> kNupOrderValues{
    {{"right-then-down", 0}, {"down-then-right", 1}, {"left-then-down", 2}, {"down-then-left", 3}}};
constexpr std::array<SettingValue, 2> kDuplexValues{{{"off", 0}, {"on", 1}}};
// The binding edges (and positions) 0 top, 1 left, 2 right, 3 bottom.
constexpr std::array<SettingValue, 4> kBindingValues{{{"top", 0}, {"left", 1}, {"right", 2}, {"bottom", 3}}};
// The rows of the driver's paper table, in its order.
constexpr std::array<SettingValue, kPaperCount> kPaperValues{{
    {"letter", 0}, {"half-letter", 1}, {"legal", 2}, {"11x17", 3}, {"a3", 4}, {"a4", 5}, {"a5", 6}, {"a6", 7},
    {"b4", 8}, {"b5", 9}, {"f4", 10}, {"executive", 11}, {"postcard", 12}, {"dl", 13}, {"com10", 14},
    {"monarch", 15},
}};
constexpr std::array<SettingValue, 2> kOrientationValues{{{"portrait", DMORIENT_PORTRAIT}, {"landscape", DMORIENT_LANDSCAPE}}};
// The resolutions of the driver's resolution table.
constexpr std::array<SettingValue, 3> kResolutionValues{{{"200", 200}, {"400", 400}, {"600", 600}}};

enum SettingIndex { kNup, kNupOrder, kDuplex, kBinding, kPaper, kOrientation, kResolution, kCopies, kSettingCount };

constexpr std::array<SettingKind, kSettingCount> kSettings{{
    {"nup", "pages on each sheet", kNupValues},
    {"nup-order", "where the pages of a sheet go, one after another", kNupOrderValues},
    {"duplex", "both sides of the paper", kDuplexValues},
    {"binding", "the edge the sheets are bound on", kBindingValues},
    {"paper", "the document's paper", kPaperValues},
    {"orientation", "the document's orientation", kOrientationValues},
    {"resolution", "dots per inch", kResolutionValues},
    {"copies", "copies of the job", {}, 1, 99},
}};

SettingIndex IndexOf(const SettingKind* kind) { return static_cast<SettingIndex>(kind - kSettings.data()); }

// The flip of a duplex job in the DEVMODE's public field: a binding on the
// page's long edge turns the sheet over its long edge.
SHORT DuplexFlip(LONG binding_edge, SHORT orientation) {
  const bool side_edge = binding_edge == 1 || binding_edge == 2;
  const bool long_edge = (orientation == DMORIENT_LANDSCAPE) ? !side_edge : side_edge;
  return long_edge ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
}

// Writes one setting as the driver's document page writes it: the public
// field and its dmFields bit where there is one, and the driver's own.
void WriteSetting(DRVDEVMODE& devmode, const JobSetting& setting) {
  DEVMODEW& dm = devmode.dm;
  DRVBLOCKS& b = devmode.Blocks;
  switch (IndexOf(setting.kind)) {
    case kNup: b.Nup = setting.code; break;
    case kNupOrder: b.NupOrder = setting.code; break;
    case kDuplex: b.Duplex = setting.code; break;
    case kBinding:
      b.BindingEdge = setting.code;
      b.BindingPosition = setting.code;
      break;
    case kPaper: {
      const PAPERTABLEROW& row = PaperTable[setting.code];
      dm.dmPaperSize = row.DmPaper;
      dm.dmFields |= DM_PAPERSIZE;
      b.DocumentSize = row.OwnCode;
      b.SecondPaperCode = row.OwnCode;
      break;
    }
    case kOrientation:
      dm.dmOrientation = static_cast<SHORT>(setting.code);
      dm.dmFields |= DM_ORIENTATION;
      b.Orientation = setting.code;
      b.SecondOrientation = setting.code;
      break;
    case kResolution:
      dm.dmPrintQuality = static_cast<SHORT>(setting.code);
      dm.dmYResolution = static_cast<SHORT>(setting.code);
      dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
      break;
    case kCopies:
      dm.dmCopies = static_cast<SHORT>(setting.code);
      dm.dmFields |= DM_COPIES;
      b.Copies = setting.code;
      break;
    case kSettingCount: break;
  }
}

// The value a setting has in the merged DEVMODE and in the settings the
// driver's rules left.
LONG ValueAfter(const JobSetting& setting, const DRVDEVMODE& devmode, const DRVSETTINGS& settings) {
  const DRVBLOCKS& b = settings.Blocks;
  switch (IndexOf(setting.kind)) {
    case kNup: return b.Nup;
    case kNupOrder: return b.NupOrder;
    case kDuplex: return b.Duplex;
    case kBinding: return b.BindingEdge;
    case kPaper:
      // The row both the public and the driver's own field name.
      for (std::size_t row = 0; row < kPaperCount; ++row) {
        if (PaperTable[row].DmPaper == devmode.dm.dmPaperSize && PaperTable[row].OwnCode == b.DocumentSize) {
          return static_cast<LONG>(row);
        }
      }
      return -1;
    case kOrientation: return devmode.dm.dmOrientation;
    case kResolution: return devmode.dm.dmPrintQuality;
    case kCopies: return devmode.dm.dmCopies;
    case kSettingCount: break;
  }
  return -1;
}

// "NAME=VALUE" of the value with `code`; nullopt when the setting has none.
std::optional<std::string> ValueName(const SettingKind& kind, LONG code) {
  if (kind.values.empty()) {
    if (code < kind.lowest || code > kind.highest) return std::nullopt;
    return std::string(kind.name) + "=" + std::to_string(code);
  }
  for (const SettingValue& value : kind.values) {
    if (value.code == code) return std::string(kind.name) + "=" + std::string(value.name);
  }
  return std::nullopt;
}

// The document page's view of a DEVMODE: its settings with the printer's
// installed options, after the rules that keep the settings a combination
// the device takes.
DRVSETTINGS SettingsAsThePageSeesThem(DRVDEVMODE& devmode, HANDLE printer) {
  DRVSETTINGS settings{};
  driver_common::SetDefaultSettings(settings);
  driver_common::SettingsFromDevMode(devmode, settings);
  if (DRVSETTINGS* stored = driver_common::GetPrinterDataFromRegistry(printer)) {
    std::memcpy(reinterpret_cast<BYTE*>(&settings) + kDeviceOptionGroup.first,
                reinterpret_cast<const BYTE*>(stored) + kDeviceOptionGroup.first,
                kDeviceOptionGroup.end - kDeviceOptionGroup.first);
    GlobalFree(stored);
  }
  caddow::ApplyDeviceOptionRules(settings);
  caddow::ApplyPaperRules(settings);
  caddow::ApplyOrientationRules(settings);
  return settings;
}

}  // namespace

std::span<const SettingKind> OfferedSettings() { return kSettings; }

std::optional<JobSetting> ParseJobSetting(std::string_view argument, std::string& error) {
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  const SettingKind* kind = nullptr;
  for (const SettingKind& candidate : kSettings) {
    if (candidate.name == name) kind = &candidate;
  }
  if (kind == nullptr || equals == std::string_view::npos) {
    error = "-o needs NAME=VALUE with a NAME of faxprint --help, not " + std::string(argument);
    return std::nullopt;
  }
  const std::string_view value = argument.substr(equals + 1);
  JobSetting setting{kind, 0, std::string(argument)};
  if (kind->values.empty()) {
    LONG number = 0;
    auto parsed = std::from_chars(value.data(), value.data() + value.size(), number);
    if (parsed.ec == std::errc() && parsed.ptr == value.data() + value.size() && number >= kind->lowest &&
        number <= kind->highest) {
      setting.code = number;
      return setting;
    }
  } else {
    for (const SettingValue& candidate : kind->values) {
      if (candidate.name == value) {
        setting.code = candidate.code;
        return setting;
      }
    }
  }
  error = "-o " + std::string(name) + " does not take " + std::string(value) + " (faxprint --help lists its values)";
  return std::nullopt;
}

std::string DescribeSettings() {
  std::string text;
  for (const SettingKind& kind : kSettings) {
    std::string values;
    if (kind.values.empty()) {
      values = std::to_string(kind.lowest) + " to " + std::to_string(kind.highest);
    } else {
      for (const SettingValue& value : kind.values) values += (values.empty() ? "" : "|") + std::string(value.name);
    }
    text += "  -o " + std::string(kind.name) + "=" + values + "\n      " + std::string(kind.what) + "\n";
  }
  return text;
}

bool ApplyJobSettings(std::vector<BYTE>& devmode, HANDLE printer, std::span<const JobSetting> settings,
                      std::string& error) {
  if (settings.empty()) return true;
  if (devmode.size() != sizeof(DRVDEVMODE)) {
    error = "the queue's settings are not the fax driver's";
    return false;
  }
  DRVDEVMODE queue;
  std::memcpy(&queue, devmode.data(), sizeof queue);
  if (queue.dm.dmSize != sizeof(DEVMODEW) || queue.dm.dmDriverExtra != kDriverExtraSize) {
    error = "the queue's settings are not the fax driver's";
    return false;
  }
  // What the dialog hands back, merged into the queue's DEVMODE and checked.
  DRVDEVMODE asked = queue;
  for (const JobSetting& setting : settings) WriteSetting(asked, setting);
  // The public duplex field says which way the sheet turns for the binding.
  asked.dm.dmDuplex = asked.Blocks.Duplex != 0 ? DuplexFlip(asked.Blocks.BindingEdge, asked.dm.dmOrientation)
                                               : DMDUP_SIMPLEX;
  asked.dm.dmFields |= DM_DUPLEX;
  DRVDEVMODE merged = queue;
  driver_common::MergeDevMode(DM_IN_BUFFER | DM_OUT_BUFFER, &merged, &asked);
  if (!driver_common::ValidateDevMode(merged)) {
    error = "the driver does not take these settings";
    return false;
  }
  const DRVSETTINGS checked = SettingsAsThePageSeesThem(merged, printer);
  for (const JobSetting& setting : settings) {
    const LONG after = ValueAfter(setting, merged, checked);
    if (after != setting.code) {
      error = "the driver refuses " + setting.text + " with this queue and these settings";
      if (auto name = ValueName(*setting.kind, after)) error += " (it makes it " + *name + ")";
      return false;
    }
  }
  // The printer's installed options go with the document, as the page took them.
  std::memcpy(reinterpret_cast<BYTE*>(&merged.Blocks) + (kDeviceOptionGroup.first - kLayoutGroup.first),
              reinterpret_cast<const BYTE*>(&checked.Blocks) + (kDeviceOptionGroup.first - kLayoutGroup.first),
              kDeviceOptionGroup.end - kDeviceOptionGroup.first);
  std::memcpy(devmode.data(), &merged, sizeof merged);
  return true;
}

}  // namespace faxprint
