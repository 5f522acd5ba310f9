// Reading and writing the saved-settings file.
#include <vector>

#include "classlib/mem_file.h"
#include "dorvisk/program_log.h"
#include "dorvisk/saved_settings.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"

namespace dorvisk {
namespace {

// Closes a file handle on every path.
struct FileHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

bool WriteAll(HANDLE file, const std::vector<BYTE>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return FlushFileBuffers(file) != FALSE;
}

std::vector<BYTE> ArchiveBytes(const SavedSendSettings& settings) {
  CMemFile memory(1024);
  {
    CArchive archive(&memory, CArchive::store, 4096);
    StoreSettings(archive, settings);
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(memory.GetLength()));
  memory.SeekToBegin();
  if (!bytes.empty()) memory.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

}  // namespace

BOOL WriteSettingsFile(const std::u16string& path, const SavedSendSettings& settings, std::u16string_view pass_phrase) {
  std::vector<BYTE> bytes = ArchiveBytes(settings);
  // Choices that could not be encrypted are not written in the clear.
  if (!CryptSettings(bytes, pass_phrase)) return FALSE;

  // A new file beside the old, renamed over it once complete: a failure on
  // the way leaves the old file as it was. A leftover of an earlier failure
  // is removed first; it is never opened through a link.
  const std::u16string fresh = path + u".new";
  DeleteFileW(fresh.c_str());
  bool written = false;
  {
    FileHandle file{platform::OpenPrivateFile(fresh, GENERIC_WRITE, 0, CREATE_NEW)};
    if (file.handle == INVALID_HANDLE_VALUE) return FALSE;
    written = WriteAll(file.handle, bytes);
  }
  if (!written || !MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(fresh.c_str());
    return FALSE;
  }
  return TRUE;
}

std::optional<SavedSendSettings> ReadSettingsFile(const std::u16string& path, std::u16string_view pass_phrase) {
  LogPrintfFunc("CDorviskDoc::ReadData", u"Start!\n");
  FileHandle file{platform::OpenPrivateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    LogPrintf(u"ファイルオープン失敗(%s)\n", path);
    return std::nullopt;
  }
  std::vector<BYTE> bytes;
  for (;;) {
    BYTE chunk[4096];
    DWORD read = 0;
    if (!ReadFile(file.handle, chunk, sizeof chunk, &read, nullptr)) {
      LogPrintf(u"ファイル読み込み失敗(%s)\n", path);
      return std::nullopt;
    }
    if (read == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  if (!CryptSettings(bytes, pass_phrase)) {
    LogPrintf(u"設定ファイルを復号できないので読み込まない(%s)\n", path);
    return std::nullopt;
  }
  std::optional<SavedSendSettings> settings = LoadSettings(bytes);
  if (!settings) LogPrintf(u"設定ファイルが壊れているので読み込まない(%s)\n", path);
  LogPrintf(u"End!\n");
  return settings;
}

}  // namespace dorvisk
