// The driver's configuration files: Vantor.ini beside the plug-in, and the
// per-device profile INI that its [MultiDevice] section may name.
//
// Every read goes to the file afresh (nothing is cached), so an edit takes
// effect at the next call. Missing files and keys give the defaults; no
// reader fails. The printer-data readers of the configuration live with the
// spooler code, not here.
//
// The plug-in's folder is the folder of the module that holds this code: for
// a plug-in that links the library, the plug-in itself; for a test program
// that links it, the test program (tests point it elsewhere with
// SetModuleDirForTesting).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/memory.h"
#include "platform/base/types.h"

namespace driver_common {

inline constexpr char16_t kDriverIniName[] = u"Vantor.ini";
// The size of the path buffers of the C-shaped readers, terminator included.
inline constexpr DWORD kConfigPathChars = MAX_PATH;

// ---- File locations ----

// ModuleDirPath is `file_name` in the plug-in's folder; the bare file name
// when the module's own path cannot be had.
std::u16string ModuleDirPath(std::u16string_view file_name);

// GetModuleDirPath writes ModuleDirPath into `out_path` (kConfigPathChars).
// A path that does not fit is not cut (a cut path names another file): the
// bare file name is written instead and the result is FALSE, as it is when
// the module path is unknown.
BOOL GetModuleDirPath(LPCWSTR file_name, LPWSTR out_path);

// ProfileIniPath is the INI of device profile `profile_index` (0-based):
// for an index of 0 or more whose [MultiDevice] Profile<index+1> is not
// empty, that file in the plug-in's folder; otherwise Vantor.ini. A profile
// name holding a folder separator is not followed (a profile file lives in
// the plug-in's folder only) and gives Vantor.ini.
std::u16string ProfileIniPath(LONG profile_index);
BOOL GetProfileIniPath(LONG profile_index, LPWSTR out_path);

// ---- Vantor.ini ----

// [Citrix] FCitrix, [UI] Other and [MultiDevice] Count (defaults 0).
UINT GetCitrixMode();
UINT GetUIOther();
UINT GetMultiDeviceCount();
// [MultiDevice] Default: the 1-based default profile (0 = none); printer
// initialization makes Default-1 the queue's profile when it is above 0.
UINT GetMultiDeviceDefault();

// Whether the remote-session mode applies to a document: with [UI] Other
// set, its own per-document flag (DRVUSERINFO.RemoteSession) decides,
// otherwise [Citrix] FCitrix.
bool UseRemoteSessionMode(LONG per_document_flag);

// GetMultiDeviceString reads [MultiDevice] <key_prefix><profile_index+1>
// ("Profile" or "Resource") into `out` (`size` characters with the
// terminator, cut to fit); TRUE when it is not empty. A negative index reads
// nothing (FALSE, `out` empty).
BOOL GetMultiDeviceString(LONG profile_index, LPCWSTR key_prefix, LPWSTR out, DWORD size);

// LoadProfileResource loads the resource library of a profile ([MultiDevice]
// Resource<index+1>, 32 characters, from the plug-in's folder); null when the
// index is outside 0..Count-1, the key is empty or holds a folder separator,
// or the library does not load. The caller frees it.
HMODULE LoadProfileResource(LONG profile_index);

// [DeviceOption] <key> taken as 0/1 (default 0): the value validation puts in
// place of an invalid device-option flag.
LONG GetDeviceOptionDefault(LPCWSTR key);

// [RegEntry] NotBlankPaperPrinting (default 0); 0 whenever Vantor.ini does not
// exist in the plug-in's folder, whatever the profile API would answer.
LONG GetNotBlankPaperPrinting();

// [Help] Font, at most 63 characters; empty when not set.
std::u16string GetHelpFont();

// [UI] ControlRect<name>: four comma-separated integers that move and resize
// a control. Nothing when the key is empty or holds fewer than four integers.
struct ControlRectOffsets {
  LONG x = 0;
  LONG y = 0;
  LONG width = 0;
  LONG height = 0;
};
std::optional<ControlRectOffsets> GetControlRect(std::u16string_view control_name);

// IsModelInList is TRUE when [OptionalFunction] IsSystemVersion6 (at most 2047
// characters) is not empty and one of its comma-separated items is a prefix
// of `model`, ignoring the case of A-Z. An empty item matches every model.
BOOL IsModelInList(LPCWSTR model);

// GetSnmpReadCommunity is [SNMP] Community, the community the model
// discovery reads the device's description with; "tarnox" when the key is
// missing. A community longer than SNMP's 255 bytes is read as longer than
// that (never cut to another community), so the session refuses it.
inline constexpr char16_t kDefaultSnmpReadCommunity[] = u"tarnox";
std::u16string GetSnmpReadCommunity();

// ---- The profile INI ----

// [UI] <key> of the profile's INI as 0/1 (default 0), and [Function] <key>.
BOOL GetProfileUIFlag(LONG profile_index, LPCWSTR key);
INT GetProfileFunctionInt(LONG profile_index, LPCWSTR key, INT default_value);

// ---- Small helpers ----

// SanitizeFileName turns each of / : * ? " < > | and backslash into '_', in place.
void SanitizeFileName(LPWSTR text);

// FreeMemHandle frees the global memory block `*handle` names (if any) and
// sets it to null.
void FreeMemHandle(HGLOBAL* handle);

namespace testing {
// Makes the plug-in's folder `folder` (empty: the real one again).
void SetModuleDirForTesting(std::u16string folder);
}  // namespace testing

}  // namespace driver_common
