// Helpers the settings tests share: a machine root with the regional
// measurement set, a plug-in folder of its own for Vantor.ini, and reads and
// writes of record fields by byte offset (so that a test states offsets as
// the record format gives them, never through the struct it checks).
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "caddow/settings_records.h"
#include "driver_common/country_code.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/driver_config.h"
#include "driver_common/driver_text.h"
#include "driver_common/paper_names.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace driver_common::test {

// A machine root whose win.ini sets iMeasure (1 US, 0 metric), a plug-in
// folder for Vantor.ini, and the module-wide state of the helpers reset.
class SettingsEnvironment {
 public:
  explicit SettingsEnvironment(int measure = 1) {
    SetMeasure(measure);
    driver_common::testing::SetModuleDirForTesting(platform::FromPath(plugin_.path()));
    driver_common::testing::ResetPaperNamesForTesting();
    driver_common::testing::ResetCountryCodeForTesting();
    SetDriverTextLookup(nullptr);
  }
  ~SettingsEnvironment() {
    driver_common::testing::SetModuleDirForTesting({});
    driver_common::testing::ResetPaperNamesForTesting();
    driver_common::testing::ResetCountryCodeForTesting();
    SetDriverTextLookup(nullptr);
  }
  SettingsEnvironment(const SettingsEnvironment&) = delete;
  SettingsEnvironment& operator=(const SettingsEnvironment&) = delete;

  void SetMeasure(int measure) const {
    std::ofstream(root_.path() / "win.ini", std::ios::binary | std::ios::trunc)
        << "[intl]\r\niMeasure=" << measure << "\r\n";
  }
  // Writes a file into the plug-in's folder (Vantor.ini, a profile INI).
  void WritePluginFile(const std::string& name, const std::string& text) const {
    std::ofstream(plugin_.path() / name, std::ios::binary | std::ios::trunc) << text;
  }
  void WriteVantorIni(const std::string& text) const { WritePluginFile("Vantor.ini", text); }
  const std::filesystem::path& plugin_folder() const { return plugin_.path(); }

 private:
  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder plugin_;
};

// ---- Fields by byte offset ----

inline LONG GetLong(const void* record, std::size_t offset) {
  LONG value;
  std::memcpy(&value, static_cast<const BYTE*>(record) + offset, sizeof value);
  return value;
}
inline void PutLong(void* record, std::size_t offset, LONG value) {
  std::memcpy(static_cast<BYTE*>(record) + offset, &value, sizeof value);
}
inline SHORT GetShort(const void* record, std::size_t offset) {
  SHORT value;
  std::memcpy(&value, static_cast<const BYTE*>(record) + offset, sizeof value);
  return value;
}
inline void PutShort(void* record, std::size_t offset, SHORT value) {
  std::memcpy(static_cast<BYTE*>(record) + offset, &value, sizeof value);
}
// Writes `count` characters 'x' and a terminator at a byte offset.
inline void PutText(void* record, std::size_t offset, std::size_t count) {
  auto* text = reinterpret_cast<WCHAR*>(static_cast<BYTE*>(record) + offset);
  for (std::size_t i = 0; i < count; ++i) text[i] = u'x';
  text[count] = u'\0';
}
inline std::u16string GetText(const void* record, std::size_t offset) {
  return std::u16string(reinterpret_cast<const WCHAR*>(static_cast<const BYTE*>(record) + offset));
}

// The driver's default DEVMODE (the default settings turned into a DEVMODE),
// on the heap: it is 5 KB.
inline std::unique_ptr<DRVDEVMODE> MakeDefaultDevMode() {
  LoadPaperNames();
  DRVSETTINGS settings;
  SetDefaultSettings(settings);
  auto devmode = std::make_unique<DRVDEVMODE>();
  DevModeFromSettings(*devmode, &settings);
  return devmode;
}

}  // namespace driver_common::test
