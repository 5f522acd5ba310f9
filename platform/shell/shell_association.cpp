// AssocQueryStringW: the registry's association, then the desktop's.
#include "platform/shell/shell_association.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "errno_map.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/registry.h"
#include "platform/shell/system_info.h"
#include "shell_association_xdg.h"

namespace platform {
namespace {

constexpr DWORD kDefaultQueryTimeoutMs = 5000;
std::atomic<DWORD> g_query_timeout_ms{kDefaultQueryTimeoutMs};

constexpr std::u16string_view kOpenVerb = u"open";

// A key that closes itself.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  bool Open(HKEY parent, const std::u16string& path) {
    return RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key_) == ERROR_SUCCESS;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The default value of HKCR\<path> as text (up to its first NUL), with
// REG_EXPAND_SZ expanded; nullopt when the key or value is missing or holds
// no text.
std::optional<std::u16string> ReadDefaultText(const std::u16string& path) {
  Key key;
  if (!key.Open(HKEY_CLASSES_ROOT, path)) return std::nullopt;
  DWORD type = REG_NONE;
  DWORD bytes = 0;
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::vector<WCHAR> data(bytes / sizeof(WCHAR) + 1, 0);
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::u16string text(data.data());  // the vector ends in a NUL the value may lack
  if (type == REG_EXPAND_SZ) {
    DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::vector<WCHAR> expanded(needed, 0);
    if (ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed) != needed) return std::nullopt;
    text = expanded.data();
  }
  return text;
}

// The registry's executable for an extension or ProgID and a verb.
std::optional<std::u16string> RegisteredExecutable(std::u16string_view association, LPCWSTR verb) {
  std::u16string prog_id(association);
  if (association.starts_with(u'.')) {
    auto named = ReadDefaultText(prog_id);
    if (!named || named->empty()) return std::nullopt;
    prog_id = *named;
  }
  std::u16string verb_name = verb ? std::u16string(WideView(verb)) : std::u16string();
  if (verb_name.empty()) verb_name = ReadDefaultText(prog_id + u"\\shell").value_or(std::u16string(kOpenVerb));
  if (verb_name.empty()) verb_name = kOpenVerb;
  auto command = ReadDefaultText(prog_id + u"\\shell\\" + verb_name + u"\\command");
  if (!command) return std::nullopt;
  std::vector<std::u16string> tokens = ParseCommandLine(*command);
  if (tokens.empty() || tokens.front().empty()) return std::nullopt;
  return tokens.front();
}

// The desktop's default application, for the "open" verb of an extension
// that has a MIME type.
std::optional<std::u16string> DesktopExecutable(std::u16string_view association, LPCWSTR verb) {
  if (verb && *verb && !EqualsIgnoreAsciiCase(WideView(verb), kOpenVerb)) return std::nullopt;
  auto mime_type = internal::MimeTypeOfExtension(association);
  if (!mime_type) return std::nullopt;
  return internal::DefaultApplicationExecutable(*mime_type, g_query_timeout_ms.load());
}

// Hands `answer` out by the buffer protocol of AssocQueryStringW.
HRESULT WriteAnswer(const std::u16string& answer, ASSOCF flags, LPWSTR out, DWORD* out_chars) {
  const DWORD needed = static_cast<DWORD>(answer.size() + 1);
  if (!out) {
    *out_chars = needed;
    return S_FALSE;
  }
  if (*out_chars < needed) {
    if (flags & ASSOCF_NOTRUNCATE) {
      *out_chars = needed;
    } else if (*out_chars > 0) {
      CopyTruncated({out, *out_chars}, answer);
    }
    return E_POINTER;
  }
  CopyTruncated({out, *out_chars}, answer);
  *out_chars = needed;
  return S_OK;
}

}  // namespace

namespace testing {
void SetAssociationQueryTimeoutForTesting(DWORD timeout_ms) {
  g_query_timeout_ms = timeout_ms == 0 ? kDefaultQueryTimeoutMs : timeout_ms;
}
}  // namespace testing

}  // namespace platform

extern "C" HRESULT WINAPI AssocQueryStringW(ASSOCF flags, ASSOCSTR str, LPCWSTR pszAssoc, LPCWSTR pszExtra,
                                            LPWSTR pszOut, DWORD* pcchOut) {
  using namespace platform;
  if (!pszAssoc || !*pszAssoc || !pcchOut || str != ASSOCSTR_EXECUTABLE || (flags & ~ASSOCF_NOTRUNCATE) != 0) {
    return E_INVALIDARG;
  }
  try {
    std::u16string_view association = WideView(pszAssoc);
    auto executable = RegisteredExecutable(association, pszExtra);
    if (!executable) executable = DesktopExecutable(association, pszExtra);
    if (!executable || executable->empty()) return kNoAssociationResult;
    return WriteAnswer(*executable, flags, pszOut, pcchOut);
  } catch (...) {
    return static_cast<HRESULT>(0x8007000Eu);  // E_OUTOFMEMORY: only an allocation can throw here
  }
}
