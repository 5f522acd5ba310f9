// Loading a language file: the whole file into one block, its header, its
// sections and its string table checked before the state holds it; and the
// state's allocation and release.
#include "lrc/lrc_reader.h"

#include "lrc_file_layout.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"

namespace {

using lrc_internal::Bytes;

class FileCloser {
 public:
  explicit FileCloser(HANDLE file) : file_(file) {}
  ~FileCloser() {
    // Closing keeps the last error the load left.
    const DWORD error = GetLastError();
    CloseHandle(file_);
    SetLastError(error);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  HANDLE file_;
};

// Reads `count` bytes; a short read is ERROR_HANDLE_EOF, a failed one keeps
// the read's own error.
bool ReadExactly(HANDLE file, BYTE* into, DWORD count) {
  DWORD read = 0;
  if (!ReadFile(file, into, count, &read, nullptr)) return false;
  if (read != count) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  return true;
}

void ForgetImage(LrcReaderState* state) {
  LocalFree(state->owned_buffer);
  state->owned_buffer = nullptr;
  state->file_image = nullptr;
  state->string_table = nullptr;
  state->file_size = 0;
}

// The steps after the buffer is had; false leaves the last error set (or,
// for a bad header, as it was).
bool ReadAndCheck(HANDLE file, LrcReaderState* state) {
  BYTE* image = state->owned_buffer;
  const DWORD size = state->file_size;
  if (!ReadExactly(file, image, kLrcHeaderSize)) return false;
  if (!lrc_internal::HeaderIsValid(Bytes(image, kLrcHeaderSize), size)) return false;
  // A header and nothing else: a file without texts, so every lookup falls back.
  if (size == kLrcHeaderSize) return true;

  if (!ReadExactly(file, image + kLrcHeaderSize, size - kLrcHeaderSize)) return false;
  const Bytes whole(image, size);
  if (!lrc_internal::CheckSections(whole)) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  const Bytes table = lrc_internal::FindStringTable(whole);
  if (table.empty() || !lrc_internal::ValidateStrings(table)) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  state->string_table = table.data();
  return true;
}

}  // namespace

BOOL CLrcReader::LoadFile(LrcReaderState* state, const WCHAR* path) {
  if (state == nullptr || path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A state that already held a file lets it go first, so nothing leaks.
  ForgetImage(state);

  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  FileCloser closer(file);

  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return FALSE;
  // The size is a 32-bit field of the state and of the header; a larger file
  // cannot match its header's body size, so it fails as a bad header does.
  if (size.QuadPart > static_cast<LONGLONG>(0xFFFFFFFFu)) return FALSE;
  state->file_size = static_cast<DWORD>(size.QuadPart);
  if (state->file_size < kLrcHeaderSize) {
    state->file_size = 0;
    SetLastError(ERROR_HANDLE_EOF);
    return FALSE;
  }

  state->owned_buffer = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, state->file_size));
  if (state->owned_buffer == nullptr) {
    state->file_size = 0;
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  state->file_image = state->owned_buffer;
  if (!ReadAndCheck(file, state)) {
    const DWORD error = GetLastError();
    ForgetImage(state);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

LrcReaderState* AllocateLrcReaderState() {
  return static_cast<LrcReaderState*>(LocalAlloc(LPTR, sizeof(LrcReaderState)));
}

void ReleaseLrcReader(LrcReaderState** holder) {
  if (holder == nullptr || *holder == nullptr) return;
  LocalFree((*holder)->owned_buffer);
  LocalFree(*holder);
  *holder = nullptr;
}

BOOL CheckLrcSections(const BYTE* header) {
  return header != nullptr && lrc_internal::CheckSections(lrc_internal::FileOfHeader(header)) ? TRUE : FALSE;
}

BOOL ValidateLrcStrings(const BYTE* string_table) {
  return string_table != nullptr && lrc_internal::ValidateStrings(lrc_internal::SectionOfHeader(string_table))
             ? TRUE
             : FALSE;
}
