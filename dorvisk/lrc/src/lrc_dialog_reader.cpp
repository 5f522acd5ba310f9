// The dialog reader of the send-dialog program and its shared text buffer.
#include <array>
#include <span>
#include <string>

#include "lrc/lrc_glue.h"
#include "platform/base/memory.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell_folders.h"
#include "platform/user/resource.h"

namespace {

inline constexpr std::size_t kSharedTextChars = 1000;
inline constexpr std::u16string_view kDialogFileName = u"Caddow.lrc";

std::array<WCHAR, kSharedTextChars>& SharedText() {
  static std::array<WCHAR, kSharedTextChars> text{};
  return text;
}

// The folder the file is looked for in: the program's own, else the system
// folder; empty when neither can be had.
std::u16string DialogFilePath() {
  std::array<WCHAR, MAX_PATH> buffer{};
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), MAX_PATH);
  std::u16string path;
  if (length != 0 && length < MAX_PATH) {
    std::u16string folder;
    SplitPathParts(std::u16string_view(buffer.data(), length), &folder, nullptr, nullptr);
    path = folder + std::u16string(kDialogFileName);
  } else {
    const UINT system = GetSystemDirectoryW(buffer.data(), MAX_PATH);
    if (system == 0 || system >= MAX_PATH) return {};
    path = platform::AppendPath(std::u16string_view(buffer.data(), system), kDialogFileName);
  }
  // The path must fit MAX_PATH with its terminator.
  return path.size() < MAX_PATH ? path : std::u16string();
}

}  // namespace

LrcReaderState*& DialogLrcReader() {
  static LrcReaderState* reader = nullptr;
  return reader;
}

BOOL OpenLrcFile() {
  // NB: cleared, not released: the dialog that opened it released it at the end of its start-up.
  DialogLrcReader() = nullptr;
  const std::u16string path = DialogFilePath();
  if (path.empty()) return FALSE;
  LrcReaderState* state = AllocateLrcReaderState();
  if (state == nullptr) return FALSE;
  if (!CLrcReader::LoadFile(state, path.c_str())) {
    ReleaseLrcReader(&state);
    return FALSE;
  }
  DialogLrcReader() = state;
  return TRUE;
}

LPCWSTR GetLrcString(UINT id) {
  auto& text = SharedText();
  text.fill(0);
  LrcReaderState* reader = DialogLrcReader();
  if (reader != nullptr && reader->string_table != nullptr) {
    if (WCHAR* found = CLrcReader::FindString(reader, id)) {
      platform::CopyTruncated(std::span<WCHAR>(text), platform::WideView(found));
      LocalFree(found);
      return text.data();
    }
  }
  LoadStringW(AfxGetResourceHandle(), id, text.data(), static_cast<int>(text.size()));
  return text.data();
}
