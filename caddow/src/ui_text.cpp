#include "ui_text.h"

#include <span>
#include <string>
#include <string_view>

#include "lrc/lrc_reader.h"
#include "module_state.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "text_sources.h"

namespace caddow {
namespace {

WCHAR g_text[kUITextChars] = {};

std::span<WCHAR> SharedText() { return std::span<WCHAR>(g_text, kUITextChars); }

void LoadFromStringTable(HMODULE module, UINT string_id) {
  LoadStringW(module, string_id, g_text, static_cast<int>(kUITextChars));
}

// Puts `prefix` before the shared text, cut to the buffer.
void PutInFront(std::u16string_view prefix) {
  std::u16string text(prefix);
  text += platform::WideView(g_text);
  platform::CopyTruncated(SharedText(), text);
}

}  // namespace

LPCWSTR GetUIText(UINT string_id) {
  g_text[0] = u'\0';
  if (LrcReaderState* file = LanguageFile()) {
    WCHAR* found = nullptr;
    if (string_id == kLanguageVersionTextId) {
      found = LrcVersionText(file);
    } else {
      file->ui_lookup = 1;
      found = CLrcReader::FindString(file, string_id);
    }
    if (found != nullptr) {
      platform::CopyTruncated(SharedText(), platform::WideView(found));
      LocalFree(found);
      if (string_id == kLanguageVersionTextId && g_text[0] != u'\0') PutInFront(u"Language ");
      return g_text;
    }
    LoadFromStringTable(ModuleHandle(), string_id);
  } else {
    HMODULE library = ResourceLibrary();
    LoadFromStringTable(library != nullptr ? library : ModuleHandle(), string_id);
  }
  if (string_id == kLanguageVersionTextId) PutInFront(u"Language -");
  return g_text;
}

BOOL SetDlgItemUIText(HWND window, int control_id, UINT string_id) {
  return SetDlgItemTextW(window, control_id, GetUIText(string_id));
}

void LoadUIText(UINT string_id, LPWSTR buffer) {
  if (buffer == nullptr) return;
  if (HasTextSource()) {
    platform::CopyTruncated(std::span<WCHAR>(buffer, kLoadUITextChars), platform::WideView(GetUIText(string_id)));
    return;
  }
  LoadStringW(ModuleHandle(), string_id, buffer, static_cast<int>(kLoadUITextChars));
}

}  // namespace caddow
