#include "page_temp_files.h"

#include "bk_log.h"
#include "platform/base/last_error.h"
#include "platform/kernel/file_io.h"
#include "platform/shell/temp_files.h"

namespace brimlet {
namespace {

// Tries before a name with its own extension is given up: each try takes a new unique name.
constexpr int kExtensionTries = 16;

}  // namespace

std::optional<PageTempFile> CreatePageTempFile(std::u16string_view prefix, std::u16string_view extension) {
  for (int attempt = 0; attempt < kExtensionTries; ++attempt) {
    auto unique = platform::CreatePrivateTempFile(prefix, 0);
    if (!unique) {
      BkLog(u"##  InitalizePortMonTempFolder Error!!\n");
      return std::nullopt;
    }
    if (extension.empty()) return PageTempFile{unique->handle, unique->path};

    // The unique ".tmp" name reserves the stem; the file used is the same name
    // with the extension the encoder's readers expect, made exclusively too.
    std::u16string path = unique->path.substr(0, unique->path.size() - 3) + std::u16string(extension);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    DWORD error = GetLastError();
    CloseHandle(unique->handle);
    DeleteFileW(unique->path.c_str());
    if (file != INVALID_HANDLE_VALUE) return PageTempFile{file, path};
    if (error != ERROR_FILE_EXISTS) {
      SetLastError(error);
      return std::nullopt;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return std::nullopt;
}

void ClosePageFile(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

void DiscardPageFile(HANDLE& handle, std::u16string& path) {
  ClosePageFile(handle);
  if (!path.empty()) DeleteFileW(path.c_str());
  path.clear();
}

}  // namespace brimlet
