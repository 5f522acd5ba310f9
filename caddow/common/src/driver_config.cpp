#include "driver_common/driver_config.h"

#include <array>
#include <string>
#include <vector>

#include "platform/base/path.h"
#include "platform/base/profile.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/module.h"

namespace driver_common {
namespace {

std::u16string g_module_dir_for_testing;

// The full path of the module holding this code; empty when it cannot be had.
std::u16string OwnModulePath() {
  HMODULE module = platform::GetModuleOfAddress(reinterpret_cast<const void*>(&OwnModulePath));
  if (!module) return {};
  // GetModuleFileNameW cuts without telling the length, so the buffer grows until the path fits.
  std::vector<WCHAR> buffer(kConfigPathChars);
  for (;;) {
    DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size() - 1) return std::u16string(buffer.data(), n);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string ModuleFolder() {
  if (!g_module_dir_for_testing.empty()) return g_module_dir_for_testing;
  std::u16string path = OwnModulePath();
  if (path.empty()) return {};
  return std::u16string(platform::SplitPath(path).folder);
}

BOOL WritePath(const std::u16string& path, std::u16string_view fallback, LPWSTR out_path) {
  if (!out_path) return FALSE;
  if (path.size() < kConfigPathChars) {
    platform::CopyTruncated(std::span<WCHAR>(out_path, kConfigPathChars), path);
    return path != fallback ? TRUE : FALSE;
  }
  platform::CopyTruncated(std::span<WCHAR>(out_path, kConfigPathChars), fallback);
  return FALSE;
}

std::u16string VantorIni() { return ModuleDirPath(kDriverIniName); }

UINT VantorInt(LPCWSTR section, LPCWSTR key, INT default_value) {
  return GetPrivateProfileIntW(section, key, default_value, VantorIni().c_str());
}

std::u16string VantorString(LPCWSTR section, LPCWSTR key, DWORD chars) {
  std::u16string value(chars, u'\0');
  DWORD n = GetPrivateProfileStringW(section, key, u"", value.data(), chars, VantorIni().c_str());
  value.resize(n);
  return value;
}

std::u16string Decimal(long long value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// A file name from the configuration that is to be found in the plug-in's folder.
bool IsPlainFileName(std::u16string_view name) {
  return !name.empty() && name.find(u'/') == std::u16string_view::npos;
}

// The [MultiDevice] key of a profile, or empty.
std::u16string MultiDeviceValue(LONG profile_index, std::u16string_view prefix, DWORD chars) {
  if (profile_index < 0) return {};
  // The index comes from printer data: its successor is formed in 64 bits so
  // that the largest LONG still names a key instead of overflowing.
  std::u16string key = std::u16string(prefix) + Decimal(static_cast<long long>(profile_index) + 1);
  return VantorString(u"MultiDevice", key.c_str(), chars);
}

// Reads a signed decimal integer after optional blanks; advances `at`.
std::optional<LONG> ReadInteger(std::u16string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  std::size_t first = at;
  long long value = 0;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
    if (value < 0x80000000LL) value = value * 10 + (text[at] - u'0');
    ++at;
  }
  if (at == first) return std::nullopt;
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL || value < -0x80000000LL) return std::nullopt;
  return static_cast<LONG>(value);
}

constexpr DWORD kProfileNameChars = 64;
constexpr DWORD kResourceNameChars = 32;
constexpr DWORD kHelpFontChars = 64;
constexpr DWORD kControlRectChars = 64;
// The model list is read into 4096 bytes: 2047 characters and the terminator.
constexpr DWORD kModelListChars = 2048;

}  // namespace

std::u16string ModuleDirPath(std::u16string_view file_name) {
  std::u16string folder = ModuleFolder();
  if (folder.empty()) return std::u16string(file_name);
  return platform::AppendPath(folder, file_name);
}

BOOL GetModuleDirPath(LPCWSTR file_name, LPWSTR out_path) {
  std::u16string_view name = platform::WideView(file_name);
  return WritePath(ModuleDirPath(name), name, out_path);
}

std::u16string ProfileIniPath(LONG profile_index) {
  std::u16string profile = MultiDeviceValue(profile_index, u"Profile", kProfileNameChars);
  if (IsPlainFileName(profile)) return ModuleDirPath(profile);
  return VantorIni();
}

BOOL GetProfileIniPath(LONG profile_index, LPWSTR out_path) {
  // The bare Vantor.ini is what an unknown module folder leaves.
  return WritePath(ProfileIniPath(profile_index), kDriverIniName, out_path);
}

UINT GetCitrixMode() { return VantorInt(u"Citrix", u"FCitrix", 0); }
UINT GetUIOther() { return VantorInt(u"UI", u"Other", 0); }
UINT GetMultiDeviceCount() { return VantorInt(u"MultiDevice", u"Count", 0); }
UINT GetMultiDeviceDefault() { return VantorInt(u"MultiDevice", u"Default", 0); }

bool UseRemoteSessionMode(LONG per_document_flag) {
  if (GetUIOther() != 0) return per_document_flag != 0;
  return GetCitrixMode() != 0;
}

BOOL GetMultiDeviceString(LONG profile_index, LPCWSTR key_prefix, LPWSTR out, DWORD size) {
  if (!out || size == 0) return FALSE;
  out[0] = u'\0';
  if (!key_prefix) return FALSE;
  std::u16string value = MultiDeviceValue(profile_index, platform::WideView(key_prefix), size);
  platform::CopyTruncated(std::span<WCHAR>(out, size), value);
  return value.empty() ? FALSE : TRUE;
}

HMODULE LoadProfileResource(LONG profile_index) {
  // Count is read as the profile API returns it: a negative value wraps to a
  // large UINT, so it is compared as LONG.
  const LONG count = static_cast<LONG>(GetMultiDeviceCount());
  if (profile_index < 0 || profile_index >= count) return nullptr;
  std::u16string resource = MultiDeviceValue(profile_index, u"Resource", kResourceNameChars);
  if (!IsPlainFileName(resource)) return nullptr;
  return LoadLibraryW(ModuleDirPath(resource).c_str());
}

LONG GetDeviceOptionDefault(LPCWSTR key) {
  if (!key) return 0;
  return VantorInt(u"DeviceOption", key, 0) != 0 ? 1 : 0;
}

LONG GetNotBlankPaperPrinting() {
  std::u16string ini = VantorIni();
  DWORD attributes = GetFileAttributesW(ini.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return static_cast<LONG>(GetPrivateProfileIntW(u"RegEntry", u"NotBlankPaperPrinting", 0, ini.c_str()));
}

std::u16string GetHelpFont() { return VantorString(u"Help", u"Font", kHelpFontChars); }

std::optional<ControlRectOffsets> GetControlRect(std::u16string_view control_name) {
  std::u16string key = u"ControlRect" + std::u16string(control_name);
  std::u16string text = VantorString(u"UI", key.c_str(), kControlRectChars);
  std::array<LONG, 4> values{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
      if (at >= text.size() || text[at] != u',') return std::nullopt;
      ++at;
    }
    auto value = ReadInteger(text, at);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return ControlRectOffsets{values[0], values[1], values[2], values[3]};
}

std::u16string GetSnmpReadCommunity() {
  // One character more than a community may have, so that a longer one
  // reads as longer and the session refuses it rather than sending a cut one.
  constexpr DWORD kCommunityChars = 257;
  std::u16string value(kCommunityChars, u'\0');
  DWORD n = GetPrivateProfileStringW(u"SNMP", u"Community", kDefaultSnmpReadCommunity, value.data(), kCommunityChars,
                                     VantorIni().c_str());
  value.resize(n);
  return value;
}

BOOL IsModelInList(LPCWSTR model) {
  std::u16string list = VantorString(u"OptionalFunction", u"IsSystemVersion6", kModelListChars);
  if (list.empty()) return FALSE;
  std::u16string_view text = platform::WideView(model);
  std::u16string_view rest = list;
  for (;;) {
    std::size_t comma = rest.find(u',');
    std::u16string_view item = rest.substr(0, comma);
    if (item.size() <= text.size() && platform::EqualsIgnoreAsciiCase(item, text.substr(0, item.size()))) {
      return TRUE;
    }
    if (comma == std::u16string_view::npos) return FALSE;
    rest.remove_prefix(comma + 1);
  }
}

BOOL GetProfileUIFlag(LONG profile_index, LPCWSTR key) {
  if (!key) return FALSE;
  return GetPrivateProfileIntW(u"UI", key, 0, ProfileIniPath(profile_index).c_str()) != 0 ? TRUE : FALSE;
}

INT GetProfileFunctionInt(LONG profile_index, LPCWSTR key, INT default_value) {
  if (!key) return default_value;
  const std::u16string ini = ProfileIniPath(profile_index);
  return static_cast<INT>(GetPrivateProfileIntW(u"Function", key, default_value, ini.c_str()));
}

void SanitizeFileName(LPWSTR text) {
  if (!text) return;
  static constexpr std::u16string_view kReserved = u"/:*?\"<>|\\";
  for (WCHAR* c = text; *c != u'\0'; ++c) {
    if (kReserved.find(*c) != std::u16string_view::npos) *c = u'_';
  }
}

void FreeMemHandle(HGLOBAL* handle) {
  if (!handle || !*handle) return;
  GlobalFree(*handle);
  *handle = nullptr;
}

namespace testing {
void SetModuleDirForTesting(std::u16string folder) { g_module_dir_for_testing = std::move(folder); }
}  // namespace testing

}  // namespace driver_common
