// Folder and path exports.
#include <cstring>
#include <string>

#include "brimlet/utilities.h"
#include "own_module.h"
#include "platform/base/code_page.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/kernel/file_find.h"
#include "platform/kernel/file_io.h"
#include "platform/shell/shell_folders.h"

namespace {

constexpr std::size_t kMakeFolderMaxChars = 255;
constexpr std::size_t kPathChars = MAX_PATH;
constexpr std::size_t kNameChars = 256;

// A folder counts as there when a search inside it finds any entry.
bool FolderExists(const std::u16string& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(platform::AppendPath(folder, u"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool MakeFolderAndParents(const std::u16string& folder) {
  if (FolderExists(folder)) return true;
  std::u16string parent(platform::SplitPath(folder).folder);
  if (!parent.empty() && parent != u"/" && parent != folder && !MakeFolderAndParents(parent)) return false;
  return CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
}

// Copies `text` with its terminator into a buffer of `chars` characters; false when it does not fit.
template <class Char>
bool CopyWithTerminator(std::basic_string_view<Char> text, Char* out, std::size_t chars) {
  if (!out || text.size() >= chars) return false;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return true;
}

template <class Char>
DWORD AppendSeparator(Char* path) {
  if (!path) return 1;
  std::size_t length = 0;
  while (length < kPathChars && path[length] != 0) ++length;
  if (length == 0 || length >= kPathChars) return 1;
  if (path[length - 1] == '/') return 0;
  if (length + 1 >= kPathChars) return 1;  // no room for the separator and the terminator
  path[length] = '/';
  path[length + 1] = 0;
  return 0;
}

}  // namespace

extern "C" BOOL WINAPI MakeFolder(LPCWSTR folder) {
  std::u16string_view path = platform::WideView(folder);
  if (path.empty() || path.size() > kMakeFolderMaxChars || path.front() != u'/') return FALSE;
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  return MakeFolderAndParents(std::u16string(path)) ? TRUE : FALSE;
}

extern "C" DWORD WINAPI GetCurrentFolderAndModuleName(LPWSTR folder, LPWSTR name, LPWSTR extension) {
  const std::u16string program = brimlet::ProgramPath();
  if (program.empty()) return 1;
  auto split = platform::SplitPath(program);
  std::u16string folder_text = std::u16string(split.folder) + u"/";
  std::u16string_view stem = platform::FileNameWithoutExtension(program);
  std::u16string_view ext = split.file_name.substr(stem.size());
  if (folder && !CopyWithTerminator<char16_t>(folder_text, folder, kPathChars)) return 1;
  if (name && !CopyWithTerminator<char16_t>(stem, name, kNameChars)) return 1;
  if (extension && !CopyWithTerminator<char16_t>(ext, extension, kNameChars)) return 1;
  return 0;
}

extern "C" DWORD WINAPI SetLastDelimiterW(LPWSTR path) { return AppendSeparator(path); }

extern "C" DWORD WINAPI SetLastDelimiterA(LPSTR path) { return AppendSeparator(path); }

extern "C" LPSTR WINAPI strLeft(LPCSTR source, LPSTR destination, int count) {
  if (!destination) return destination;
  std::size_t n = 0;
  if (source && count > 0) {
    while (n < static_cast<std::size_t>(count) && source[n] != 0) ++n;
    std::memcpy(destination, source, n);
  }
  destination[n] = 0;
  return destination;
}

extern "C" BOOL WINAPI GetMyDocumentFolder(LPSTR out) {
  if (!out) return FALSE;
  WCHAR folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder) != S_OK) return FALSE;
  auto ansi = platform::WideToAnsi(folder);
  return ansi && CopyWithTerminator<char>(*ansi, out, kPathChars) ? TRUE : FALSE;
}

extern "C" DWORD WINAPI GetFileDataLength(LPCWSTR path) {
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size == INVALID_FILE_SIZE ? 0 : size;
}
