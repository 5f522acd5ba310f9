// Where the saved settings of a Windows user for a printer live.
#include <sys/stat.h>

#include <string>

#include "brimlet/utilities.h"
#include "dorvisk/program_log.h"
#include "dorvisk/saved_settings.h"
#include "platform/base/unicode.h"
#include "platform/shell/shell_folders.h"
#include "platform/shell/system_info.h"
#include "platform/shell/temp_files.h"

namespace dorvisk {
namespace {

// The path is built in a buffer of MAX_PATH characters: every append is cut
// where the buffer (with its terminator) ends.
constexpr std::size_t kPathLimit = MAX_PATH - 1;
constexpr DWORD kUserNameChars = 257;

void AppendCut(std::u16string& path, std::u16string_view text) {
  if (path.size() >= kPathLimit) return;
  path.append(text.substr(0, kPathLimit - path.size()));
}

void AppendSeparator(std::u16string& path) {
  if (path.empty() || path.back() != u'/') AppendCut(path, u"/");
}

std::u16string Environment(const char16_t* name) {
  auto value = platform::GetEnvironmentValue(name);
  return value ? *value : std::u16string();
}

std::u16string ShellFolder(int csidl) {
  WCHAR folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, csidl, nullptr, 0, folder) != S_OK) return {};
  return std::u16string(platform::WideView(folder));
}

// The user's local application data, as the program finds it.
std::u16string BaseFolder() {
  std::u16string base = Environment(u"LOCALAPPDATA");
  if (base.empty()) {
    LogPrintf(u"LocalAppDataの取得失敗\n");
    base = Environment(u"USERPROFILE");
    if (!base.empty()) {
      AppendCut(base, u"/Application Data");
    } else {
      LogPrintf(u"UserProfileの取得失敗\n");
      base = ShellFolder(CSIDL_APPDATA);
      if (base.empty()) base = ShellFolder(CSIDL_PERSONAL);
      if (base.empty()) {
        WCHAR temp[MAX_PATH] = {};
        if (GetTempPathW(MAX_PATH, temp) != 0) base = std::u16string(platform::WideView(temp));
      }
    }
  }
  std::u16string cut;
  AppendCut(cut, base);
  AppendSeparator(cut);
  return cut;
}

// A printer name, user name or GUID text made one folder or file-name part:
// a separator or a dot name in it would reach another folder.
std::u16string NamePart(std::u16string_view text) {
  std::u16string part(text);
  for (char16_t& c : part) {
    if (c == u'/') c = u'_';
  }
  if (part == u"." || part == u"..") part.assign(part.size(), u'_');
  return part;
}

}  // namespace

std::u16string SettingsFilePath(const CString& driver_name) {
  LogPrintfFunc("CDorviskDoc::CDorviskDoc", u"Start!\n");
  LogPrintf(u"特殊フォルダー名の生成 Start\n");
  std::u16string path = BaseFolder();
  LogPrintf(u"設定の保存ファイルの保存先フォルダー=%s\n", path);

  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  LogPrintf(u"出来上がった元パス1=%s\n", path);
  AppendCut(path, u"/Norvane");
  AppendSeparator(path);
  LogPrintf(u"出来上がったパスに機種名を付加=%s\n", path);

  // \\server\printer gives its printer part.
  const std::u16string_view driver(driver_name.GetString(), static_cast<std::size_t>(driver_name.GetLength()));
  LogPrintf(u"ドライバー名1=%s\n", std::u16string(driver));
  const std::size_t backslash = driver.rfind(u'\\');
  const std::u16string printer =
      NamePart(backslash == std::u16string_view::npos ? driver : driver.substr(backslash + 1));
  LogPrintf(u"ドライバー名2=%s\n", printer);
  AppendCut(path, printer);
  AppendSeparator(path);
  LogPrintf(u"出来上がった元パス2=%s\n", path);
  AppendCut(path, u"Dorvisk");
  AppendSeparator(path);
  LogPrintf(u"出来上がった元パス3=%s\n", path);

  BYTE guid_bytes[kPrinterValueOutputBytes] = {};
  std::u16string guid;
  if (pridrvGetPrinterGUID(driver_name.GetString(), u"PrinterGUID", guid_bytes)) {
    guid = NamePart(platform::WideView(reinterpret_cast<LPCWSTR>(guid_bytes)));
  }
  LogPrintf(u"PrinterGUIDの取得=%s\n", guid);

  WCHAR user[kUserNameChars] = {};
  DWORD user_chars = kUserNameChars;
  if (GetUserNameW(user, &user_chars) && user[0] != 0) {
    const std::u16string name = NamePart(platform::WideView(user));
    LogPrintf(u"UserName=%s\n", name);
    AppendCut(path, name);
    AppendSeparator(path);
  }
  LogPrintf(u"出来上がった元パス4=%s\n", path);

  // The folder holds one user's choices: only that user may list or open it.
  MakeFolder(path.c_str());
  ::chmod(platform::ToPath(path).c_str(), 0700);

  std::u16string file = path;
  AppendCut(file, u"DWENK");
  AppendCut(file, guid);
  AppendCut(file, u".DAT");
  LogPrintf(u"特殊フォルダー名の生成 完成=%s\n", file);
  return file;
}

}  // namespace dorvisk
