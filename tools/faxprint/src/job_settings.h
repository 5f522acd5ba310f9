// The document settings faxprint sets for a job (-o NAME=VALUE): the ones
// the driver's DEVMODE offers for a document (N-up and its page order,
// duplex and binding edge, paper, orientation, resolution, copies).
//
// They reach the job as an application's print dialog hands them over:
// written into a copy of the queue's DEVMODE (the public field where the
// DEVMODE has one, with its dmFields bit, and the driver's own field as its
// document page keeps it), merged into the queue's DEVMODE and checked by
// the driver's DEVMODE services (MergeDevMode, ValidateDevMode), with the
// printer's installed options and the driver's option rules applied as its
// document page applies them. A value that does not come out of that as it
// went in is one the driver refuses: the job is not printed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "caddow/settings_records.h"

namespace faxprint {

// One value a setting takes, and the code the driver stores for it.
struct SettingValue {
  std::string_view name;
  LONG code;
};

// One setting: its name, what it sets, and its values (a list, or a range
// of whole numbers when `values` is empty).
struct SettingKind {
  std::string_view name;
  std::string_view what;
  std::span<const SettingValue> values;
  LONG lowest = 0;
  LONG highest = 0;
};

// The settings faxprint offers, in the order --help lists them.
std::span<const SettingKind> OfferedSettings();

// One -o NAME=VALUE, parsed: the setting and the code of its value.
struct JobSetting {
  const SettingKind* kind = nullptr;
  LONG code = 0;
  std::string text;  // "NAME=VALUE" as given, for messages
};

// ParseJobSetting reads "NAME=VALUE"; nullopt with `error` set for an
// unknown name or a value the setting does not take.
std::optional<JobSetting> ParseJobSetting(std::string_view argument, std::string& error);

// The --help text of the settings: one line a setting with its values.
std::string DescribeSettings();

// ApplyJobSettings brings `settings` into `devmode` (the queue's DEVMODE,
// dmSize + dmDriverExtra bytes, the driver's 220 + 4876) for the queue
// behind `printer`. False with `error` set when the DEVMODE is not the
// driver's or the driver refuses a value ("the driver refuses NAME=VALUE"
// and why).
bool ApplyJobSettings(std::vector<BYTE>& devmode, HANDLE printer, std::span<const JobSetting> settings,
                      std::string& error);

}  // namespace faxprint
